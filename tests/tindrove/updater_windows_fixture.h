// The updater's windows in the test process, on a machine of their own: the project's resource
// file and images in the working directory, the loader running, two installed applications
// (Ledger, writable; Books, whose folder needs the elevated copy) and a local update server
// whose catalogue is listed in an order unlike the one the window shows.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include "engine/app_access.h"
#include "comp/data_source_manual.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "window/download_thread_event.h"
#include "engine_fixture.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/loader/loader.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "window/update_form.h"
#include "util/data_files.h"
#include "util/image_database.h"
#include "../util/zip_maker.h"

namespace updatertest {

namespace fs = std::filesystem;

// Deletes the windows destroyed since the last idle pass.
inline void Flush() { wxTheApp->ProcessIdle(); }

// Yields to the window system until the condition holds or the time is up.
inline bool YieldUntil(const std::function<bool()>& done, int seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
  }
  return true;
}

// The window's client area as the screen shows it, saved under the name in the screenshot folder.
inline wxImage CaptureClientArea(wxWindow* window, const std::string& name) {
  window->Refresh();
  window->Update();
  // Let GTK finish the exposes the showing queued.
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxClientDC screen(window);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  }
  wxImage image = bitmap.ConvertToImage();
  fs::create_directories(VOSTREL_SCREENSHOT_DIR);
  image.SaveFile(wxString(VOSTREL_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  return image;
}

// Makes a control the focus of its raised window, as the control's own focus events tell: FindFocus
// answers a pending request at once, before the window system has moved the focus.
class FocusWaiter {
 public:
  bool Focus(wxWindow* control) {
    if (watched_->insert(control).second) {
      // Shared with the handlers: the windows may outlive the fixture.
      control->Bind(wxEVT_SET_FOCUS, [focused = focused_, control](wxFocusEvent& event) {
        *focused = control;
        event.Skip();
      });
      control->Bind(wxEVT_KILL_FOCUS, [focused = focused_, control](wxFocusEvent& event) {
        if (*focused == control) *focused = nullptr;
        event.Skip();
      });
      // A window made later at the same address is another window, to be watched again.
      control->Bind(wxEVT_DESTROY, [watched = watched_, control](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == control) watched->erase(control);
        event.Skip();
      });
    }
    wxGetTopLevelParent(control)->Raise();
    control->SetFocus();
    return YieldUntil([&] { return *focused_ == control; }, 10);
  }

 private:
  std::shared_ptr<std::set<wxWindow*>> watched_ = std::make_shared<std::set<wxWindow*>>();
  std::shared_ptr<wxWindow*> focused_ = std::make_shared<wxWindow*>(nullptr);
};

class UpdaterWindows : public ServerMachine {
 protected:
  UpdaterWindows()
      : admin_("VOSTREL_ADMIN", "0"),
        requester_("PKEXEC_UID", nullptr),
        pipe_("VOSTREL_STATUS_PIPE", ("vostrel-windows-" + std::to_string(::getpid())).c_str()) {
    for (const char* file : {"tindrove.xrc", "images.dat"})
      fs::copy_file(fs::path(VOSTREL_TINDROVE_RESOURCES) / file, dir_.path() / "cwd" / file);
    ledger_ = AddProgram("Ledger", "ledger", "1.0.0.0");
    books_ = AddProgram("Books", "books", "2.0.0.0");
    AddKey(kCurrent, "Ledger", ledger_);
    AddKey(kCurrent, "Books", books_);
    // Acting as an ordinary user, only the "other" write bit lets this process write.
    ::chmod(ledger_.c_str(), 0777);
    ::chmod((ledger_ + "/ledger").c_str(), 0666);
    ::chmod(books_.c_str(), 0755);
    Write("settings/recent.xml", "<update><names>" + std::string(kNames) + "</names></update>");
    Offer();

    // The list's formulas call the standard functions, as in the program.
    comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
    gui::InitLoader();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    util::RegisterDataFile(L"image", (dir_.path() / "cwd/images.dat").wstring());
    engine_ = std::make_unique<UpdateEngine>();
    SetEngine(engine_.get());
    ResetStatusTargets();
  }

  ~UpdaterWindows() override {
    SetMainForm(nullptr);
    ResetStatusTargets();
    for (wxWindow* window : wxTopLevelWindows) window->Destroy();
    Flush();
    util::ClearImages();
    util::CloseDataFiles();
    gui::ShutdownLoader();
    comp::ClearFunctionHandlers();
    SetEngine(nullptr);
  }

  // The catalogue: Books 2.1 (protected), Ledger 1.0.0.1, its modules "reports" and the common
  // "cmn_charts", and the data item "dat_rates", listed in the reply out of the shown order.
  void Offer() {
    const fs::path folder = dir_.path() / "catalogue";
    fs::create_directories(folder);
    struct Archive {
      const char* app;
      const char* client;
      const char* ver;
      std::vector<std::pair<std::string, std::string>> files;
    };
    const Archive archives[] = {
        {"ledger", "", "1.0.0.1", {{"ledger", InstalledMachine::ProgramBytes("1.0.0.1")}}},
        {"ledger", "reports", "2.0.0.0", {{"reports/summary.txt", "summary"}}},
        {"ledger", "cmn_charts", "1.2.0.0", {{"cmn_charts/styles.txt", "styles"}}},
        {"books", "", "2.1.0.0", {{"books", InstalledMachine::ProgramBytes("2.1.0.0")}}},
    };
    std::map<std::string, std::string> md5;
    for (const Archive& a : archives) {
      const std::string key = std::string(a.app) + (*a.client ? "+" + std::string(a.client) : "");
      const fs::path zip = folder / (key + "-" + a.ver + ".zip");
      ASSERT_TRUE(testzip::Write(zip, a.files));
      server_.SetArchive(a.app, a.client, a.ver, testsupport::Reply::File(zip));
      md5[key] = platform::ToUtf8(Md5Hex(testsupport::ReadFile(zip)));
    }
    server_.SetDataFile("ledger", "dat_rates", testsupport::Reply::Ok("<rates/>"));
    server_.SetCheckReply(testsupport::Reply::Ok(
        "<update><names>" + std::string(kNames) + "</names>"
        "<client app=\"ledger\" client=\"cmn_charts\" ver=\"1.2.0.0\" md5=\"" + md5["ledger+cmn_charts"] +
        "\" name=\"Charts 1.2\">Chart styles shared by every application.</client>"
        "<app app=\"books\" ver=\"2.1.0.0\" md5=\"" + md5["books"] + "\" name=\"Books 2.1\">Faster reconciliation.</app>"
        "<data app=\"ledger\"><file file=\"dat_rates\" name=\"Exchange rates\">Rates for this month.</file></data>"
        "<client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"" + md5["ledger+reports"] +
        "\" name=\"Reports 2.0\">Monthly summary.</client>"
        "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + md5["ledger"] + "\" name=\"Ledger 1.0.0.1\">Month-end close.</app>"
        "</update>"));
  }

  // The check requests the server answered so far.
  size_t Checks() const {
    size_t n = 0;
    for (const auto& r : server_.Requests()) n += r.Field("action") == "check";
    return n;
  }

  // The main window's form, shown as the window mode shows it; its check has run.
  UpdateForm* ShowMain() {
    auto* form = new UpdateForm;
    SetMainForm(form);
    form_ = form;
    EXPECT_TRUE(form->Show());
    return form;
  }

  // The list's cells of a shown row, column by column, as text.
  std::vector<std::wstring> Cells(int row) const {
    std::vector<std::wstring> cells;
    auto* list = form_->GetControl<gui::SuperList>("LST_UPDATES");
    for (gui::SuperListColumn& column : *list->GetColumns()) {
      util::Variant value;
      column.fields[0].GetValue(value, row, row);
      cells.push_back(value.ToString(0, 2));
    }
    return cells;
  }

  // Whether a row of the list is drawn on the grey background.
  bool Grey(int row) const {
    auto* list = form_->GetControl<gui::SuperList>("LST_UPDATES");
    util::DataSource* source = list->GetDataSource();
    for (auto& style : (*list->GetColumns())[0].fields[0].styles) {
      if (source->EvaluateExpression(style.condition, row).ToBool()) return true;
    }
    return false;
  }

  static constexpr const char* kNames =
      "<name short=\"ledger\" full=\"Vostrel Ledger\"/><name short=\"books\" full=\"Vostrel Books\"/>";

  testsupport::ScopedEnv admin_, requester_, pipe_;
  std::string ledger_, books_;
  std::unique_ptr<UpdateEngine> engine_;
  wxWeakRef<UpdateForm> form_;
};

}  // namespace updatertest
