// A dialog of 300 native controls in nested sizers, made from a resource file through a form and
// by wxWidgets' XRC loader from the same file: the first window (file read and parsed) and a
// second one (from what each loader keeps of the file). Opens windows: runs on a display.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/xrc/xmlres.h>

#include "bench_main.h"
#include "gui/forms/form.h"
#include "gui/loader/loader.h"
#include "test_support.h"

namespace {

constexpr int kRows = 30;
constexpr int kColumns = 10;

// One of six native controls by its place.
std::string Control(int index) {
  const std::string name = "\"C" + std::to_string(index) + "\"";
  switch (index % 6) {
    case 0:
      return "<object class=\"wxStaticText\" name=" + name + "><label>Label " + std::to_string(index) +
             "</label></object>";
    case 1:
      return "<object class=\"wxButton\" name=" + name + "><label>Button</label></object>";
    case 2:
      return "<object class=\"wxChoice\" name=" + name + "><content><item>One</item><item>Two</item>"
             "<item>Three</item></content></object>";
    case 3:
      return "<object class=\"wxComboBox\" name=" + name + "><value>x</value><content><item>a</item>"
             "<item>b</item></content></object>";
    case 4:
      return "<object class=\"wxSpinCtrl\" name=" + name + "><min>0</min><max>10</max></object>";
    default:
      return "<object class=\"wxToggleButton\" name=" + name + "><label>Toggle</label></object>";
  }
}

std::string Cell(const std::string& object) {
  return "<object class=\"sizeritem\"><flag>wxALL</flag><border>2</border>" + object + "</object>";
}

// Rows of ten cells, each row a horizontal box or a flexible grid, in a vertical box.
std::string ResourceText() {
  std::string rows;
  for (int row = 0; row < kRows; ++row) {
    std::string cells;
    for (int column = 0; column < kColumns; ++column) cells += Cell(Control(row * kColumns + column));
    const std::string inner = row % 2 == 0
                                  ? "<object class=\"wxBoxSizer\"><orient>wxHORIZONTAL</orient>" + cells + "</object>"
                                  : "<object class=\"wxFlexGridSizer\"><cols>5</cols><rows>2</rows>"
                                    "<growablecols>1</growablecols>" + cells + "</object>";
    rows += "<object class=\"sizeritem\"><flag>wxEXPAND</flag>" + inner + "</object>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">"
         "<object class=\"wxDialog\" name=\"BIG\"><title>Big</title><style>wxCAPTION|wxRESIZE_BORDER</style>"
         "<object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>" + rows + "</object></object></resource>\n";
}

struct Setup {
  testsupport::TempDir dir;
  wxString file;
  Setup() : file(wxString::FromUTF8(dir.Write("big.xrc", ResourceText()).string())) {}
};

std::optional<Setup>& TheSetup() {
  static std::optional<Setup> setup;
  return setup;
}
Setup& S() { return *TheSetup(); }

// Ours, as the application makes a window: a form loads it and binds its controls' events. The
// form goes with its window.
wxWindow* OurDialog() {
  auto* form = new gui::Form(nullptr, S().file, "BIG");
  form->Load();
  return form->GetWindow();
}

// Checks the dialog, deletes it and lets the toolkit finish with it, outside the timing, so that
// no run inherits the work of the ones before it.
void Dispose(benchmark::State& state, wxWindow* dialog) {
  if (!dialog || dialog->GetChildren().size() != kRows * kColumns) state.SkipWithError("the dialog is incomplete");
  delete dialog;
  wxTheApp->Yield(true);
}

void BM_OursFirstWindow(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    gui::ShutdownLoader();
    gui::InitLoader();
    state.ResumeTiming();
    wxWindow* dialog = OurDialog();
    state.PauseTiming();
    Dispose(state, dialog);
    state.ResumeTiming();
  }
}

void BM_XrcFirstWindow(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto resource = std::make_unique<wxXmlResource>();
    resource->InitAllHandlers();
    state.ResumeTiming();
    resource->Load(S().file);
    wxDialog* dialog = resource->LoadDialog(nullptr, "BIG");
    state.PauseTiming();
    Dispose(state, dialog);
    resource.reset();
    state.ResumeTiming();
  }
}

void BM_OursSecondWindow(benchmark::State& state) {
  delete OurDialog();
  for (auto _ : state) {
    wxWindow* dialog = OurDialog();
    state.PauseTiming();
    Dispose(state, dialog);
    state.ResumeTiming();
  }
}

void BM_XrcSecondWindow(benchmark::State& state) {
  wxXmlResource resource;
  resource.InitAllHandlers();
  resource.Load(S().file);
  delete resource.LoadDialog(nullptr, "BIG");
  for (auto _ : state) {
    wxDialog* dialog = resource.LoadDialog(nullptr, "BIG");
    state.PauseTiming();
    Dispose(state, dialog);
    state.ResumeTiming();
  }
}

// Every first window takes new window ids from the process-wide counter (about 640 for this
// dialog), and wxWidgets refuses ids from 32767 on: a fixed count of builds per round keeps every
// round within them.
BENCHMARK(BM_OursFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_XrcFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_OursSecondWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_XrcSecondWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp);
  // The toolkit sees only the program's name: the options are the benchmark library's.
  int toolkitArgc = 1;
  if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "cannot start the windowing library (is DISPLAY set?)\n");
    return 1;
  }
  gui::InitLoader();
  TheSetup().emplace();
  const int code = bench::Main(argc, argv,
                               {{"dialog of 300 controls, first", "BM_OursFirstWindow", "BM_XrcFirstWindow", 1.5},
                                {"dialog of 300 controls, second", "BM_OursSecondWindow", "BM_XrcSecondWindow", 1.5}});
  TheSetup().reset();
  gui::ShutdownLoader();
  wxEntryCleanup();
  return code;
}
