#include "window/update_form.h"

#include <algorithm>
#include <cstdio>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "engine/app_access.h"
#include "comp/data_source_manual.h"
#include "window/desktop_services.h"
#include "window/download_gui_thread.h"
#include "window/download_thread_event.h"
#include "gui/controls/progress_dialog.h"
#include "gui/controls/taskbar_progress.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "engine/installed_app.h"
#include "window/installed_list.h"
#include "engine/status.h"
#include "engine/update_engine.h"
#include "platform/platform.h"
#include "util/dates.h"
#include "util/image_database.h"

namespace {

struct SourceColumn {
  const wchar_t* name;
  int type;
};

// The rows of the list, in column order.
const SourceColumn kColumns[] = {
    {L"id", util::VariantInt},       {L"app", util::VariantString},     {L"app_name", util::VariantString},
    {L"checked", util::VariantBool}, {L"client", util::VariantString},  {L"name", util::VariantString},
    {L"details", util::VariantString}, {L"ver", util::VariantString}, {L"ver_current", util::VariantString},
    {L"is_protected", util::VariantBool},
};

struct ListColumn {
  const wchar_t* title;
  const wchar_t* field;
  double width;
};

// The columns after the tick column; data items ("dat_") show no versions.
const ListColumn kTextColumns[] = {
    {L"Application", L"app_name", 0.18},
    {L"Update", L"name", 0.41},
    {L"New Version", L"=iifs(find([client], 'dat_') == 0, '', [ver])", 0.18},
    {L"Current Ver.", L"=iifs(find([client], 'dat_') == 0, '', [ver_current])", 0.18},
};

// Rows of common modules and data items are drawn grey.
const wchar_t* const kGreyRows[] = {L"find([client], 'cmn_') == 0", L"find([client], 'dat_') == 0"};
constexpr int kGreyStyleFlags = 0x200;

void ReportLoading(gui::ProgressDialog& dialog, TaskbarProgress* taskbar, int position, const std::wstring& text) {
  dialog.position = position;
  dialog.Update(text);
  dialog.lastShown = position;
  if (taskbar) taskbar->SetValue(position, 100);
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The engine ends some texts with a line break, which would make the status line two lines tall.
std::wstring WithoutLineEnds(std::wstring text) {
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return text;
}

// Whether the engine still holds the update of every listed row, at the version the row shows:
// after a failed check, Install may install the list only then.
bool EngineHoldsListed(util::DataSourceManual& source, const UpdateEngine& engine) {
  for (int row = 0; row < source.GetRowCount(); ++row) {
    const std::wstring key = source.GetStringByName(L"app", row) + source.GetStringByName(L"client", row);
    const std::wstring ver = source.GetStringByName(L"ver", row);
    const bool held = std::any_of(engine.requests.begin(), engine.requests.end(), [&](const UpdateRequest* r) {
      return r->app + r->client == key && r->ver == ver && r->IsSelectable();
    });
    if (!held) return false;
  }
  return true;
}

// The space a one-line text box leaves between its border and its text, in tenths of a
// millimetre as text attributes take it (8 pixels at 96 dots an inch).
constexpr int kDetailsIndent = 21;

}  // namespace

UpdateForm::UpdateForm() : gui::Form(nullptr, "tindrove.xrc", "MAIN") {
  Bind(DownloadThreadEventType(), &UpdateForm::OnDownloadThreadEvent, this, wxID_ANY, wxID_ANY,
       new gui::StringObject("DownloadThread"));
}

UpdateForm::~UpdateForm() {
  if (GetMainForm() == this) SetMainForm(nullptr);
  if (taskbar_) taskbar_->Clear();
}

bool UpdateForm::OnInitForm() {
  taskbar_ = std::make_unique<TaskbarProgress>(GetWindow());
  auto loading = std::make_unique<gui::ProgressDialog>(nullptr, "Loading", "Loading updater", 100, 0);

  FillSidePanel(GetControl<wxStaticBitmap>("BMP_SIDEBAR"), util::GetImage(L"sidebar_full"));

  std::vector<util::DataSourceField> fields;
  for (const SourceColumn& c : kColumns) fields.emplace_back(c.name, c.type, 2);
  source_ = new util::DataSourceManual(fields);

  list_ = GetControl<gui::SuperList>("LST_UPDATES");
  if (list_) {
    list_->SetDataSource(source_, "id", true, true);
    gui::SuperListField checked(source_, L"checked", gui::kFieldCentre, L"", 4, true, 1.0);
    for (const wchar_t* condition : kGreyRows)
      checked.AddConditionalStyle(condition, gui::ListStyle(wxBrush(wxColour("LIGHT GREY"), wxBRUSHSTYLE_SOLID),
                                                            kGreyStyleFlags));
    std::vector<gui::SuperListColumn> columns{gui::SuperListColumn(wxString(), checked, 0, 0.05)};
    for (const ListColumn& c : kTextColumns)
      columns.emplace_back(c.title, gui::SuperListField(source_, c.field, 0, L"", 0, false, 1.0), 0, c.width);
    list_->SetColumns(columns);
  } else {
    // Without the list nothing else owns the rows.
    delete source_;
    source_ = nullptr;
  }

  SetValue("LBL_SOURCE", "Source: Vostrel");
  UpdateTimes();
  ReportLoading(*loading, taskbar_.get(), 20, L"");
  SetEnabled("BTN_INSTALL", false);
  ReportLoading(*loading, taskbar_.get(), 30, L"Performing check");

  wxWeakRef<UpdateForm> alive(this);
  gui::ClickEvent check("BTN_CHECK", wxString());
  OnClick(check);
  if (!alive) return false;

  const int exitId = GetControlId("BTN_EXIT");
  if (auto* dialog = dynamic_cast<wxDialog*>(GetWindow())) {
    dialog->SetEscapeId(exitId);
  } else if (GetWindow()) {
    wxAcceleratorEntry escape(wxACCEL_NORMAL, WXK_ESCAPE, exitId);
    GetWindow()->SetAcceleratorTable(wxAcceleratorTable(1, &escape));
  }
  EnableExit(true);
  taskbar_->Clear();
  ReportFirstPaint(GetWindow(), "MAIN");
  return true;
}

wxWindow* UpdateForm::CreateCustomControl(const wxString& name, wxWindow* parent, int id, const wxPoint& position,
                                          const wxSize& size, long style) {
  if (name != "PRG_PROGRESS") return nullptr;
  gauge_ = new wxGauge(parent, id, 100, position, size, style, wxDefaultValidator, "gauge");
  return gauge_;
}

void UpdateForm::UpdateTimes() {
  const UpdateEngine* engine = GetEngine();
  const wxDateTime check = engine ? engine->last_check : wxDateTime();
  const wxDateTime install = engine ? engine->last_install : wxDateTime();
  SetValue("LBL_TIMES", "Last check: " + util::FormatDate(check, L"datetime") +
                            "\nLast update: " + util::FormatDate(install, L"datetime"));
}

void UpdateForm::EnableExit(bool enable) {
  if (auto* dialog = dynamic_cast<wxDialog*>(GetWindow())) dialog->EnableCloseButton(enable);
  SetEnabled("BTN_EXIT", enable);
}

void UpdateForm::UpdateShield() {
  const int id = GetControlId("BTN_INSTALL");
  SetButtonShield(dynamic_cast<wxAnyButton*>(FindWindowById(id)), protectedTicked_ > 0);
}

void UpdateForm::Relaunch() {
  if (StartOwnProgram({"/admin", "/multirun"}) != 0) {
    OnClose();
    return;
  }
  // The window stays, with Exit, and says why the new copy is not there.
  std::string why = OwnProgramStartError();
  if (why.empty()) why = "it could not be started";
  std::fprintf(stderr, "Vostrel Update: the updater was updated, but its new copy cannot be started: %s\n", why.c_str());
  SetStatus(L"The updater was updated, but its new copy cannot be started: " + platform::FromUtf8(why));
}

// ---- Status line ------------------------------------------------------------------------------

void UpdateForm::SetStatus(const wxString& text) {
  statusText_ = text;
  SetLabel("LBL_STATUS", text);
  FitStatus();
}

void UpdateForm::WrapStatusToColumn() {
  auto* status = GetControl<wxStaticText>("LBL_STATUS");
  if (!status || statusWrapped_) return;
  statusWrapped_ = true;
  // The text never widens the window: the line takes its column's width and wraps in it.
  status->SetWindowStyleFlag(status->GetWindowStyleFlag() | wxST_NO_AUTORESIZE);
  status->SetMinSize(wxSize(1, -1));
  status->Bind(wxEVT_SIZE, [this, status](wxSizeEvent& event) {
    event.Skip();
    wxSizer* column = status->GetContainingSizer();
    if (column && column->GetSize().x != statusWidth_ && !statusFitPending_) {
      statusFitPending_ = true;
      GetWindow()->CallAfter([alive = wxWeakRef<UpdateForm>(this)] {
        if (!alive) return;
        alive->statusFitPending_ = false;
        alive->FitStatus();
      });
    }
  });
}

void UpdateForm::FitStatus() {
  auto* status = GetControl<wxStaticText>("LBL_STATUS");
  wxWindow* window = GetWindow();
  if (!status || !window || !status->GetContainingSizer()) return;
  WrapStatusToColumn();
  const int width = status->GetContainingSizer()->GetSize().x;
  if (width <= 0) return;
  statusWidth_ = width;
  SetLabel("LBL_STATUS", statusText_);
  status->Wrap(width);
  status->InvalidateBestSize();
  // A taller line takes its room from the list, or the window grows when the list has none left.
  if (wxSizer* sizer = window->GetSizer()) {
    const int needed = sizer->GetMinSize().y;
    if (window->GetClientSize().y < needed) window->SetClientSize(window->GetClientSize().x, needed);
  }
  window->Layout();
}

// ---- Commands ---------------------------------------------------------------------------------

bool UpdateForm::OnClose() {
  if (IsEnabled("BTN_EXIT")) Close(0);
  return false;
}

void UpdateForm::OnClick(gui::ClickEvent& event) {
  if (event.name == "BTN_EXIT") {
    OnClose();
  } else if (event.name == "LST_UPDATES") {
    // The event's index is the row as shown, which the sort may have moved from where it is stored.
    if (source_) source_->SetCurrentRow(event.index);
    ShowCurrentDetails();
  } else if (event.name == "BTN_INSTALL") {
    RunInstall();
  } else if (event.name == "BTN_CHECK" && wxGetKeyState(WXK_CONTROL)) {
    ShowInstalledApps();
  } else if (event.name == "BTN_CHECK") {
    RunCheck();
  }
}

void UpdateForm::RunCheck() {
  UpdateEngine* engine = GetEngine();
  if (!engine) return;
  // A failure after which the server named other applications is tried once more at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SetStatus("Checking...");
    if (GetApplicationNames().empty()) engine->CheckForUpdates({});
    UpdateRequestList requests;
    for (const InstalledApp& app : GetInstalledApps(GetSubkey())) {
      auto add = [&](const std::wstring& client, const std::wstring& version) {
        auto* request = new UpdateRequestApp(app.name, client, version);
        request->is_protected = app.needs_elevation;
        requests.push_back(request);
      };
      add(L"", app.version);
      for (const auto& [module, version] : app.clients) add(module, version);
    }
    const size_t namesBefore = GetApplicationNames().size();
    if (engine->CheckForUpdates(std::move(requests))) {
      FillList();
      break;
    }
    if (attempt == 0 && GetApplicationNames().size() != namesBefore) continue;
    SetStatus("Error retrieving updates: " + WithoutLineEnds(engine->last_error));
    // The rows stay, and Install with them while the engine still holds what they offer (it keeps
    // the last good check's requests, unless the names' check replaced them or a run installed them).
    SetEnabled("BTN_INSTALL", source_ && source_->HasRows() && EngineHoldsListed(*source_, *engine));
    break;
  }
  UpdateTimes();
}

void UpdateForm::FillList() {
  if (!source_) return;
  source_->ClearRows();
  source_->ClearSort();
  protectedTicked_ = 0;
  const ApplicationNames names = GetApplicationNames();
  const UpdateEngine* engine = GetEngine();
  const UpdateRequestList requests = engine ? engine->requests : UpdateRequestList();
  for (const UpdateRequest* request : requests) {
    if (request->status != UpdateRequest::StatusOffered) continue;
    source_->AddRow(source_->NewRow());
    const std::pair<const wchar_t*, util::Variant> cells[] = {
        {L"id", source_->GetRowCount()},
        {L"checked", true},
        {L"app_name", names.DisplayName(request->app)},
        {L"app", request->app},
        {L"ver", request->ver},
        {L"ver_current", request->ver_current},
        {L"client", request->client},
        {L"name", request->name},
        {L"details", request->details},
        {L"is_protected", request->is_protected},
    };
    for (const auto& [column, value] : cells) source_->SetValueByName(column, -1, value);
    if (request->is_protected) ++protectedTicked_;
  }
  const bool any = source_->HasRows();
  if (any) source_->SetSortFields({{L"app_name"}, {L"client"}});
  if (list_) list_->Refresh(true);
  SetStatus(any ? "Updates available" : "No updates available");
  SetEnabled("BTN_INSTALL", any);
  UpdateShield();
  source_->MoveFirst();
  ShowCurrentDetails();
}

void UpdateForm::ShowCurrentDetails() {
  const bool row = source_ && source_->GetCurrentRow() >= 0 && source_->GetCurrentRow() < source_->GetRowCount();
  SetValue("TXT_DETAILS", row ? wxString(source_->GetStringByName(L"details")) : wxString());
  // A multi-line box draws its text against its left border; it gets the padding a text box has.
  if (auto* details = GetControl<wxTextCtrl>("TXT_DETAILS")) {
    wxTextAttr indent;
    indent.SetLeftIndent(kDetailsIndent);
    details->SetStyle(0, details->GetLastPosition(), indent);
  }
}

void UpdateForm::RunInstall() {
  SetEnabled("BTN_CHECK", false);
  SetEnabled("BTN_INSTALL", false);
  EnableExit(false);
  UpdateEngine* engine = GetEngine();
  if (source_ && engine) {
    for (int row = 0; row < source_->GetRowCount(); ++row) {
      const std::wstring key = source_->GetStringByName(L"app", row) + source_->GetStringByName(L"client", row);
      engine->SelectRequest(key, source_->GetBoolByName(L"checked", row));
    }
  }
  SetStatus("Downloading updates");
  installing_ = true;
  int ticked = 0;
  for (int row = 0; source_ && row < source_->GetRowCount(); ++row) ticked += source_->GetBoolByName(L"checked", row);
  run_ = RunProgress(ticked);
  auto* thread = new DownloadGuiThread(this);
  if (thread->Run() != wxTHREAD_NO_ERROR) {
    installing_ = false;
    // A detached thread that never ran is not deleted by anyone else.
    delete thread;
    SetEnabled("BTN_CHECK", true);
    SetEnabled("BTN_INSTALL", source_ && source_->HasRows());
    EnableExit(true);
    SetStatus("The install could not be started");
  }
}

void UpdateForm::ShowInstalledApps() {
  // GTK leaves no control of this window focused once the modal window has gone, and without a
  // focus not even Escape reaches the window.
  wxWeakRef<wxWindow> focused(wxWindow::FindFocus());
  auto* installed = new InstalledList(GetWindow(), GetInstalledApps(GetSubkey()));
  installed->ShowModal();
  if (focused && wxGetTopLevelParent(focused) == GetWindow()) {
    GetWindow()->Raise();
    focused->SetFocus();
  }
}

// ---- Ticks ------------------------------------------------------------------------------------

bool UpdateForm::OnChanged(gui::UpdateEvent& event) {
  if (event.name != "LST_UPDATES" || !source_) return true;
  const int checkedColumn = source_->GetColumnNumber(L"checked", true);
  const int row = event.index;
  if (checkedColumn < 0 || event.data != checkedColumn || row < 0 || row >= source_->GetRowCount()) return true;
  // The cell already holds the new tick; an application's own row hands it to its common modules.
  const bool ticked = source_->GetBool(checkedColumn, row);
  if (source_->GetStringByName(L"client", row).empty()) {
    const std::wstring app = source_->GetStringByName(L"app", row);
    for (int other = 0; other < source_->GetRowCount(); ++other) {
      if (other == row || source_->GetStringByName(L"app", other) != app) continue;
      if (!StartsWith(source_->GetStringByName(L"client", other), L"cmn_")) continue;
      source_->SetValue(checkedColumn, other, ticked);
    }
  }
  RecountProtected();
  UpdateShield();
  if (list_) list_->Refresh(false);
  return true;
}

void UpdateForm::RecountProtected() {
  protectedTicked_ = 0;
  for (int row = 0; source_ && row < source_->GetRowCount(); ++row) {
    if (source_->GetBoolByName(L"checked", row) && source_->GetBoolByName(L"is_protected", row)) ++protectedTicked_;
  }
}

// ---- Worker events ----------------------------------------------------------------------------

void UpdateForm::OnDownloadThreadEvent(DownloadThreadEvent& event) {
  switch (event.GetId()) {
    case DownloadThreadEvent::kRestartNeeded:
      installing_ = false;
      EnableExit(true);
      Relaunch();
      break;
    case DownloadThreadEvent::kFinished:
      // The run's result is still on screen: its end is handled once the message closes.
      if (finalMessageOpen_) {
        finishedWaiting_ = true;
        break;
      }
      HandleFinished();
      break;
    case DownloadThreadEvent::kStatus: {
      const std::wstring text = WithoutLineEnds(event.GetText());
      if (!text.empty()) SetStatus(text);
      int percent = static_cast<signed char>(event.GetPercent());
      if (installing_) {
        // Each stage of a run (each download, each archive's unpacking) counts from 0 again; the
        // gauge shows where the whole run is, and moves when a stage starts as well.
        const int before = run_.Percent();
        const int run = run_.Report(event.GetText(), percent);
        if (percent < 0 && run == before) break;
        percent = run;
      }
      if (percent < 0) break;
      if (gauge_) gauge_->SetValue(percent);
      if (taskbar_) taskbar_->SetValue(percent, 100);
      break;
    }
    case DownloadThreadEvent::kFinalStatus: {
      const std::wstring text = event.GetText();
      // A run's last report carries a percent: the whole run is done.
      if (installing_ && static_cast<signed char>(event.GetPercent()) >= 0) {
        const int done = run_.Finish();
        if (gauge_) gauge_->SetValue(done);
        if (taskbar_) taskbar_->SetValue(done, 100);
      }
      if (taskbar_) taskbar_->SetPaused(true);
      const size_t lineEnd = text.find(L'\n');
      SetStatus(lineEnd == std::wstring::npos || lineEnd == 0 ? text : text.substr(0, lineEnd));
      wxWeakRef<UpdateForm> alive(this);
      finalMessageOpen_ = true;
      wxMessageBox(text, "Vostrel Update", wxOK | wxICON_INFORMATION);
      if (!alive) return;
      finalMessageOpen_ = false;
      if (taskbar_) taskbar_->SetPaused(false);
      if (finishedWaiting_) {
        finishedWaiting_ = false;
        HandleFinished();
      }
      break;
    }
    default:
      break;
  }
}

void UpdateForm::HandleFinished() {
  installing_ = false;
  run_ = RunProgress();
  SetEnabled("BTN_CHECK", true);
  EnableExit(true);
  if (gauge_) gauge_->SetValue(0);
  if (taskbar_) taskbar_->Clear();
  gui::ClickEvent check("BTN_CHECK", wxString());
  OnClick(check);
}
