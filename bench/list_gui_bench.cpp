// The list panel over a source of a million rows of five text columns in a 640 x 480 frame,
// beside a plain wxVListBox drawing the same texts with DrawText (and a virtual wxListCtrl for
// context): page repaints, paging down, repaint cost by visible rows, the updater's columns, and
// the memory the list adds per source row. Opens windows: runs on a display.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/vlbox.h>

#include "bench_main.h"
#include "comp/data_source.h"
#include "comp/function_registry.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"

namespace {

constexpr int kColumns = 5;

// Rows computed on demand, so a million of them cost no storage of their own.
class ComputedSource : public util::DataSource {
 public:
  explicit ComputedSource(int rows) : rows_(rows) { RebuildRowMaps(); }
  int GetStoredRowCount() const override { return rows_; }
  int GetColumnCount() const override { return kColumns + 1; }
  util::DataSourceField GetField(int column) const override {
    return column == 0 ? util::DataSourceField(L"id", util::VariantInt)
                       : util::DataSourceField(L"c" + std::to_wstring(column), util::VariantString);
  }
  int GetColumnType(int column) const override { return column == 0 ? util::VariantInt : util::VariantString; }
  util::Variant GetStoredValue(int column, int row) const override {
    if (column == 0) return util::Variant(row);
    return util::Variant(Text(column, row));
  }
  static std::wstring Text(int column, int row) {
    return L"Cell " + std::to_wstring(row) + L"." + std::to_wstring(column);
  }

 private:
  int rows_;
};

// The reference: the same texts, side by side, by DrawText.
class PlainList : public wxVListBox {
 public:
  PlainList(wxWindow* parent, int rows) : wxVListBox(parent, wxID_ANY) { SetItemCount(rows); }
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const int width = rect.width / kColumns;
    for (int c = 1; c <= kColumns; ++c) {
      dc.DrawText(ComputedSource::Text(c, static_cast<int>(n)), rect.x + (c - 1) * width + 2, rect.y + 2);
    }
  }
  wxCoord OnMeasureItem(size_t) const override { return height; }
  int height = 22;
};

class VirtualListCtrl : public wxListCtrl {
 public:
  VirtualListCtrl(wxWindow* parent, int rows) : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                           wxLC_REPORT | wxLC_VIRTUAL) {
    for (int c = 1; c <= kColumns; ++c) AppendColumn("c" + std::to_string(c), wxLIST_FORMAT_LEFT, 120);
    SetItemCount(rows);
  }
  wxString OnGetItemText(long item, long column) const override {
    return ComputedSource::Text(static_cast<int>(column) + 1, static_cast<int>(item));
  }
};

// The source and five equal text columns over it.
void Bind(gui::SuperList* list, util::DataSource* source) {
  list->SetDataSource(source, "id", false);
  std::vector<gui::SuperListColumn> columns;
  for (int c = 1; c <= kColumns; ++c) {
    const std::wstring name = L"c" + std::to_wstring(c);
    columns.emplace_back(wxString(name), gui::SuperListField(source, name), 0, 0.2);
  }
  list->SetColumns(columns);
}

struct Setup {
  Setup() {
    source = new ComputedSource(1000000);
    for (int i = 0; i < 3; ++i) frames[i] = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(640, 480));
    list = new gui::SuperList(frames[0], wxID_ANY, wxDefaultPosition, wxSize(640, 480), gui::kListHRules);
    Bind(list, source);
    plain = new PlainList(frames[1], 1000000);
    plain->height = list->GetListBox()->GetRowHeight() + 1;
    control = new VirtualListCtrl(frames[2], 1000000);
    for (wxFrame* frame : frames) frame->Show();
    wxTheApp->Yield();
  }
  ~Setup() {
    for (wxFrame* frame : frames) frame->Destroy();
    wxTheApp->ProcessIdle();
    delete source;
  }
  ComputedSource* source;
  wxFrame* frames[3];
  gui::SuperList* list;
  PlainList* plain;
  VirtualListCtrl* control;
};

std::optional<Setup>& TheSetup() {
  static std::optional<Setup> setup;
  return setup;
}

void Repaint(wxWindow* window) {
  window->Refresh(false);
  window->Update();
}

void BM_ListRepaint(benchmark::State& state) {
  for (auto _ : state) Repaint(TheSetup()->list->GetListBox());
}
void BM_PlainRepaint(benchmark::State& state) {
  for (auto _ : state) Repaint(TheSetup()->plain);
}
void BM_ListCtrlRepaint(benchmark::State& state) {
  for (auto _ : state) Repaint(TheSetup()->control);
}
BENCHMARK(BM_ListRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->Iterations(1);
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->Iterations(1);
BENCHMARK(BM_ListCtrlRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->Iterations(1);

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Paging down from the top: the median and the slowest page.
void PagingDown() {
  gui::SuperListBox* body = TheSetup()->list->GetListBox();
  body->ScrollToRow(0);
  std::vector<double> pages;
  for (int i = 0; i < 40; ++i) {
    pages.push_back(Seconds([&] {
      body->ScrollPages(1);
      body->Update();
    }));
  }
  const double slowest = *std::max_element(pages.begin(), pages.end());
  std::printf("%-32s median %10s  slowest %10s  goal <= 16.0 ms  %s\n", "paging down a page",
              bench::detail::Time(Median(pages)).c_str(), bench::detail::Time(slowest).c_str(),
              slowest <= 0.016 ? "met" : "MISSED");
}

// Repaint time by visible rows: linear means the time per row stays about the same.
void RepaintsByRows() {
  gui::SuperList* list = TheSetup()->list;
  wxFrame* frame = TheSetup()->frames[0];
  const int rowHeight = list->GetListBox()->GetRowHeight() + 1;
  for (int rows : {20, 40, 80}) {
    frame->SetClientSize(640, rows * rowHeight);
    list->SetSize(frame->GetClientSize());
    wxTheApp->Yield();
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) times.push_back(Seconds([&] { Repaint(list->GetListBox()); }));
    const double median = Median(times);
    std::printf("%-32s %10s  per row %10s\n", ("repaint of " + std::to_string(rows) + " rows").c_str(),
                bench::detail::Time(median).c_str(), bench::detail::Time(median / rows).c_str());
  }
  frame->SetClientSize(640, 480);
  list->SetSize(frame->GetClientSize());
}

// Bytes the list keeps per source row: binding sources of two sizes, each from a cleared list, so
// both include the same per-column cell controls and only what follows the rows can differ.
void BytesPerRow() {
  const auto heap = [] { return static_cast<double>(mallinfo2().uordblks); };
  double added[2];
  const int sizes[2] = {100000, 1000000};
  for (int i = 0; i < 2; ++i) {
    auto* source = new ComputedSource(sizes[i]);
    gui::SuperList* list = TheSetup()->list;
    list->Clear();
    const double before = heap();
    Bind(list, source);
    Repaint(list->GetListBox());
    added[i] = heap() - before;
    list->Clear();
    delete source;
  }
  std::printf("%-32s %.0f bytes at 100k rows, %.0f at 1M (%.3f and %.3f per row)  goal: not growing with rows  %s\n",
              "list memory per source row", added[0], added[1], added[0] / sizes[0], added[1] / sizes[1],
              added[1] <= added[0] + 65536 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("GTK_OVERLAY_SCROLLING", "0", 1);
  wxApp::SetInstance(new wxApp);
  int toolkitArgc = 1;
  if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "cannot start the windowing library (is DISPLAY set?)\n");
    return 1;
  }
  TheSetup().emplace();
  const int code = bench::Main(argc, argv,
                               {{"page repaint against wxVListBox", "BM_ListRepaint", "BM_PlainRepaint", 1.5},
                                {"wxListCtrl against wxVListBox", "BM_ListCtrlRepaint", "BM_PlainRepaint", 100}});
  PagingDown();
  RepaintsByRows();
  BytesPerRow();
  TheSetup().reset();
  wxEntryCleanup();
  return code;
}
