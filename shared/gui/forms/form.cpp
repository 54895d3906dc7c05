/*
 * Creates a form's window from a resource, shows it modeless or modal, closes it, and reads or
 * writes its controls by name. Load builds the window hidden, binds events and pushes the form
 * onto the window's handler chain; Show and ShowModal load on first use. A named call goes from
 * the name map, which binding fills, to the item, then by id to the window, and the item does the
 * property work. The item pointers belong to one loader run, so named access checks ItemsAlive
 * first. Destroying the window also deletes the form.
 */
#include "gui/forms/form.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "gui/controls/text_ctrl.h"
#include "gui/base/event_handlers.h"
#include "gui/loader/loader.h"
#include "gui/loader/loader_cache.h"
#include "util/debug_output.h"
#include "util/image_database.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// The content of a notebook page answers its caption (1) and whether it is a page (3) by the page
// rule of the base item, whatever its own class does with those ids.
bool IsPageRule(const GuiItem& item, int id) {
  return (id == kPropLabel || id == kPropShown) && item.GetParent() &&
         item.GetParent()->GetKind() == kKindNotebookPage;
}

}  // namespace

Form::Form(wxWindow* parent, const wxString& fileName, const wxString& objectName)
    : parent_(parent), fileName_(fileName), objectName_(objectName) {}

// If the window went first, OnWindowDestroy has already cleared window_ and only the application
// binding is left. Otherwise the form must leave the handler chain here, or the window would keep
// a pointer to a deleted handler.
Form::~Form() {
  if (window_) {
    ForgetWindow();
    if (IsInHandlerChain(window_, this)) window_->RemoveEventHandler(this);
  }
  UnbindDataNotify();
}

// When the run number differs from the one Load stored, the item pointers count as gone even
// though a loader is running.
bool Form::ItemsAlive() const { return created_ && IsLoaderRunning() && GetLoaderRun() == loaderRun_; }

void Form::ForgetWindow() {
  if (window_ && ItemsAlive() && root_) root_->ForgetChild(window_);
}

// Unbind has to name the same id as Bind did, which is why it is stored. Zeroing it makes a second
// call do nothing.
void Form::UnbindDataNotify() {
  if (!dataNotifyId_) return;
  if (wxTheApp) wxTheApp->Unbind(EVT_FORM_DATA_NOTIFY(), &Form::OnDataNotifyEvent, this, dataNotifyId_);
  dataNotifyId_ = 0;
}

// ---- Life -------------------------------------------------------------------------------------

void Form::Load() {
  initialised_ = false;
  wxBusyCursor busy;
  wxWindowDisabler disabler;
  if (fileName_.empty() || objectName_.empty()) return;
  modal_ = false;
  window_ = CreateControlFromResource(parent_, fileName_, objectName_, this);
  if (!window_) return;
  window_->Hide();
  util::SafeYield();
  root_ = GetResourceItem(fileName_, objectName_);
  loaderRun_ = GetLoaderRun();
  // Must be set, with loaderRun_, before binding: BindWindowEvents gets the root through
  // ItemsAlive and would bind nothing while created_ is false.
  created_ = true;
  BindWindowEvents();
  window_->PushEventHandler(this);
}

bool Form::Show() {
  if (!created_) Load();
  bool shown = false;
  if (window_) {
    // A request made before the window existed reached no control, so it is applied now, ahead of
    // OnInitForm.
    if (pendingReadOnly_) SetReadOnly(true);
    wxWindowDisabler disabler;
    if (OnInitForm()) shown = window_->Show();
  }
  initialised_ = true;
  return shown;
}

int Form::ShowModal() {
  if (!created_) Load();
  if (!window_) {
    initialised_ = true;
    return 0;
  }
  if (pendingReadOnly_) SetReadOnly(true);
  GuiItem* root = GetRootItem();
  const int kind = root ? root->GetKind() : 0;
  auto* dialog = dynamic_cast<wxDialog*>(window_);
  if (kind == kKindDialog && dialog) {
    // Set before OnInitForm so that a Close made there takes the modal branch and destroys nothing
    // under the running call. Close(5) then stores 5 in modalResult_ and sets closed_, and no loop
    // is started.
    modal_ = true;
    if (!OnInitForm()) {
      modal_ = false;
      closing_ = true;
      window_->Destroy();
      return 0;
    }
    initialised_ = true;
    // Closed while initialising: there is no loop to end.
    if (closed_) {
      modal_ = false;
      window_->Destroy();
      return modalResult_;
    }
    ApplyEscapeMapping();
    dialog->Centre(wxBOTH);
    // Stays -1 unless Close supplies a code while the loop runs.
    modalResult_ = -1;
    wxWeakRef<Form> alive(this);
    dialog->ShowModal();
    // The window, and the form with it, may have been destroyed inside the loop; no member may be
    // read then.
    if (!alive) return -1;
    modal_ = false;
    const int result = modalResult_;
    // Without closed_ the loop ended some other way; the window is kept and can be shown again.
    if (closed_) window_->Destroy();
    return result;
  }
  if (kind == kKindWizard) {
    initialised_ = true;
    return OnInitForm() ? 1 : 0;
  }
  modal_ = false;
  window_->Show();
  initialised_ = true;
  return 0;
}

void Form::Close(int code) {
  if (!window_ || closed_ || window_->IsBeingDeleted()) return;
  closed_ = true;
  closing_ = true;
  if (modal_) {
    modal_ = false;
    modalResult_ = code;
    auto* dialog = dynamic_cast<wxDialog*>(window_);
    // ShowModal destroys the window once its loop has ended.
    if (dialog && dialog->IsModal()) dialog->EndModal(code);
    return;
  }
  // Must stay last: a child window is deleted at once, and the form goes with it.
  window_->Destroy();
}

// ---- Escape -----------------------------------------------------------------------------------

void Form::ApplyEscapeMapping() {
  auto* dialog = dynamic_cast<wxDialog*>(window_);
  if (!dialog) return;
  // The first name that has a window wins, so BTN_OK answers Escape only when BTN_CANCEL is not
  // there.
  const wxString names[] = {"BTN_CANCEL", "BTN_OK"};
  for (const wxString& name : names) {
    wxWindow* control = FindWindowByName(name);
    if (!control) continue;
    dialog->SetEscapeId(control->GetId());
    // wx clicks only a wxButton on Escape; any other control gets its command from the form.
    if (!dynamic_cast<wxButton*>(control) && !escapeTarget_) Bind(wxEVT_CHAR_HOOK, &Form::OnEscapeKey, this);
    // A set target also tells that OnEscapeKey is bound, so showing the dialog again does not bind
    // it twice.
    escapeTarget_ = dynamic_cast<wxButton*>(control) ? nullptr : control;
    return;
  }
}

void Form::OnEscapeKey(wxKeyEvent& event) {
  wxWindow* target = escapeTarget_;
  if (!target || event.GetKeyCode() != WXK_ESCAPE || event.GetModifiers() != wxMOD_NONE || !target->IsEnabled() ||
      !target->IsShown()) {
    event.Skip();
    return;
  }
  // Sends a button command in the target's name, which climbs to the form's own bindings. The key
  // event is not skipped, so Escape has no second effect.
  wxCommandEvent click(wxEVT_BUTTON, target->GetId());
  click.SetEventObject(target);
  target->GetEventHandler()->ProcessEvent(click);
}

// ---- Controls by name -------------------------------------------------------------------------

wxWindow* Form::CreateCustomControl(const wxString&, wxWindow*, int, const wxPoint&, const wxSize&, long) {
  return nullptr;
}

GuiItem* Form::FindItem(const wxString& name) const {
  if (!ItemsAlive()) return nullptr;
  if (name.empty()) return root_;
  const auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

int Form::GetControlId(const wxString& name) const {
  const GuiItem* item = FindItem(name);
  return item ? item->GetId() : 0;
}

wxWindow* Form::FindWindowById(int id) const {
  if (!window_ || id == 0) return nullptr;
  return window_->FindWindow(id);
}

wxWindow* Form::FindWindowByName(const wxString& name) const { return FindWindowById(GetControlId(name)); }

wxString Form::GetControlName(int id) const {
  if (!ItemsAlive()) return wxString();
  // Searched in name order, so of several names with one id the first in that order is given.
  for (const auto& entry : names_) {
    if (entry.second->GetId() == id) return entry.first;
  }
  return wxString();
}

wxString Form::GetPropertyString(const wxString& name, int id, const wxString& defaultText) const {
  GuiItem* item = FindItem(name);
  if (item && item->GetId() != 0) {
    wxWindow* window = FindWindowById(item->GetId());
    // The qualified call goes past the item's own override to the base class.
    if (IsPageRule(*item, id)) return item->GuiItem::GetProperty(window, id, defaultText);
    return item->GetProperty(window, id, defaultText);
  }
  util::DebugOutput((L"Form::GetPropertyString: No such control '" + name + L"'").ToStdWstring());
  // defaultText is not used for a missing control; the caller gets an empty string.
  return wxString();
}

wxString Form::GetValue(const wxString& name, const wxString& defaultText) const {
  return GetPropertyString(name, kPropValue, defaultText);
}

int Form::GetValueInt(const wxString& name, const wxString& defaultText) const {
  return util::StringToInt(GetValue(name, defaultText).ToStdWstring());
}

bool Form::SetPropertyString(const wxString& name, int id, const wxString& text) {
  GuiItem* item = FindItem(name);
  if (!item || item->GetId() == 0) return false;
  wxWindow* window = FindWindowById(item->GetId());
  if (IsPageRule(*item, id)) return item->GuiItem::SetProperty(window, id, text);
  return item->SetProperty(window, id, text);
}

bool Form::SetPropertyBool(const wxString& name, int id, bool flag) {
  return SetPropertyString(name, id, flag ? "1" : "0");
}

bool Form::SetValue(const wxString& name, const wxString& text) { return SetPropertyString(name, kPropValue, text); }

bool Form::SetLabel(const wxString& name, const wxString& text) { return SetPropertyString(name, kPropLabel, text); }

bool Form::SetEnabled(const wxString& name, bool flag) { return SetPropertyBool(name, kPropEnabled, flag); }

bool Form::IsEnabled(const wxString& name, const wxString& defaultText) const {
  return util::StringToBool(GetPropertyString(name, kPropEnabled, defaultText).ToStdWstring());
}

bool Form::SetChecked(const wxString& name, bool flag) { return SetPropertyBool(name, kPropValue, flag); }

bool Form::FocusControl(const wxString& name) {
  wxWindow* control = FindWindowByName(name);
  if (!control) return false;
  wxWindow* child = control;
  // Climbs to the top, with child one level below ancestor, because FindPage knows only the page
  // window itself. For a control on page 2 of a notebook that lies on page 1 of another, the inner
  // one turns to 2 first and the outer one to 1 after.
  for (wxWindow* ancestor = control->GetParent(); ancestor; child = ancestor, ancestor = ancestor->GetParent()) {
    auto* book = dynamic_cast<wxBookCtrlBase*>(ancestor);
    if (!book || book->GetSelection() == wxNOT_FOUND || book->GetPageCount() == 0) continue;
    const int page = book->FindPage(child);
    if (page != wxNOT_FOUND && page != book->GetSelection()) book->SetSelection(page);
  }
  control->SetFocus();
  return true;
}

bool Form::SetTextSelection(const wxString& name, long from, long to) {
  GuiItem* item = FindItem(name);
  if (!item || item->GetKind() != kKindTextBox) return false;
  auto* box = dynamic_cast<TextCtrl*>(FindWindowById(item->GetId()));
  if (!box) return false;
  box->SetSelection(from, to);
  return true;
}

void Form::SetReadOnly(bool flag) {
  pendingReadOnly_ = flag;
  if (ItemsAlive()) {
    for (const auto& entry : names_) {
      GuiItem* item = entry.second;
      if (item->GetId() != 0) item->SetProperty(FindWindowById(item->GetId()), kPropReadOnly, flag ? "1" : "0");
    }
  }
  OnReadOnlyChanged(flag);
}

wxWindow* Form::GetTopLevelWindow() const {
  wxWindow* window = window_;
  while (window && !window->IsTopLevel() && window->GetParent()) window = window->GetParent();
  return window;
}

int Form::ShowMessage(const wxString& message, const wxString& caption) {
  // Held weakly, since the focused window may be destroyed while the message box is open.
  wxWeakRef<wxWindow> focused(wxWindow::FindFocus());
  wxMessageDialog dialog(GetTopLevelWindow(), message, caption, wxOK | wxICON_INFORMATION | wxCENTRE);
  const int result = dialog.ShowModal();
  if (focused) focused->SetFocus();
  return result;
}

wxMenuItem* InsertMenuItem(wxMenu* menu, size_t position, int id, const wxString& label, const wxString& help,
                           const wxString& imageName) {
  auto* item = new wxMenuItem(menu, id, " " + label, help, wxITEM_NORMAL);
  // A menu image the data file lacks is left out quietly: menus are built with every list cell.
  if (!imageName.empty() && util::HasImage(imageName.ToStdWstring())) {
    const wxBitmap& bitmap = util::GetImage(imageName.ToStdWstring());
    if (bitmap.IsOk()) item->SetBitmap(bitmap);
  }
  return menu->Insert(position, item);
}

}  // namespace gui
