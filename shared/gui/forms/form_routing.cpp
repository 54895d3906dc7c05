/*
 * Connects the controls of a form to its virtual operations. A table of control kind, event type
 * and target says what to bind; BindWindowEvents walks the items and BindControlEvents binds each
 * one's routes with the control's name as user data. Command and web events are bound on the form
 * itself, the rest on a FormChild pushed onto the control. The Handle methods read the name back,
 * wrap the event for OnClick, OnChanged and the like, and several use the answer to skip, veto or
 * revert. Such a call may delete the form, which is why some handlers hold a weak reference to it.
 */
#include "gui/forms/form_routing.h"

#include <initializer_list>
#include <map>

#include <wx/app.h>
#include <wx/calctrl.h>
#include <wx/clntdata.h>
#include <wx/checklst.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>
#include <wx/webview.h>
#include <wx/window.h>

#include "comp/data_source.h"
#include "gui/base/data_bound.h"
#include "gui/base/control_types.h"
#include "gui/base/event_handlers.h"
#include "gui/forms/form.h"
#include "gui/base/list_events.h"
#include "gui/controls/notebook.h"
#include "gui/loader/web_view_library.h"
#include "util/c_number.h"

namespace gui {

namespace {

// What a command event of the form's bindings calls.
enum class CommandOp { kClick, kChange, kText, kDoubleClick, kRightClick, kMenu, kFocus, kListLayout, kListPastEnd };

// Adds one row for each pair of kind and type: four kinds and six types give 24 rows.
void AddRows(std::vector<Route>& table, std::initializer_list<int> kinds, std::initializer_list<wxEventType> types,
             RouteTo to) {
  for (int kind : kinds) {
    for (wxEventType type : types) table.push_back({kind, type, to});
  }
}

const std::map<wxEventType, CommandOp>& CommandOps() {
  // The type alone decides, whatever the control kind: wxEVT_COMMAND_ENTER from a list and from a
  // date range both become kChange. Built on the first call, since some types come from functions.
  static const std::map<wxEventType, CommandOp> ops = {
      {wxEVT_BUTTON, CommandOp::kClick},
      {wxEVT_RADIOBUTTON, CommandOp::kClick},
      {wxEVT_COMMAND_LEFT_CLICK, CommandOp::kClick},
      {EVT_SUPERCOMBO(), CommandOp::kClick},
      {wxEVT_LISTBOX, CommandOp::kClick},
      {wxEVT_TOGGLEBUTTON, CommandOp::kClick},
      {wxEVT_LIST_ITEM_SELECTED, CommandOp::kClick},
      {wxEVT_LIST_ITEM_DESELECTED, CommandOp::kClick},
      {wxEVT_RADIOBOX, CommandOp::kClick},
      {wxEVT_CALENDAR_SEL_CHANGED, CommandOp::kClick},
      {wxEVT_NOTEBOOK_PAGE_CHANGED, CommandOp::kClick},
      {wxEVT_CHECKBOX, CommandOp::kChange},
      {wxEVT_CHECKLISTBOX, CommandOp::kChange},
      {wxEVT_COMMAND_KILL_FOCUS, CommandOp::kChange},
      {wxEVT_COMMAND_ENTER, CommandOp::kChange},
      {wxEVT_TEXT, CommandOp::kText},
      {wxEVT_LIST_ITEM_ACTIVATED, CommandOp::kDoubleClick},
      {wxEVT_LISTBOX_DCLICK, CommandOp::kDoubleClick},
      {wxEVT_COMMAND_RIGHT_CLICK, CommandOp::kRightClick},
      {wxEVT_MENU, CommandOp::kMenu},
      {wxEVT_COMMAND_SET_FOCUS, CommandOp::kFocus},
      {EVT_SUPERLIST_LAYOUT(), CommandOp::kListLayout},
      {EVT_SUPERLIST_PAST_END(), CommandOp::kListPastEnd},
  };
  return ops;
}

// wx hands the handler the user data of the binding being run, so one method can serve many
// controls. Null when that data is not a StringObject.
const StringObject* ControlOf(const wxEvent& event) {
  return dynamic_cast<const StringObject*>(event.GetEventUserData());
}

// Skips blanks, reads an optional sign and at least one digit, as scanf's "%d".
bool ScanInt(const wxString& text, size_t& at, int& value) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  const size_t start = at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == digits) return false;
  // The sign belongs to the slice: for "  -12,5" start is 2, digits is 3, at stops at 5, and "-12"
  // is converted.
  value = util::CToInt(text.substr(start, at - start).ToStdWstring());
  return true;
}

// "x,y" as "%d,%d" reads it; false unless both numbers scan.
bool ScanPosition(const wxString& text, wxPoint& position) {
  size_t at = 0;
  int x = 0, y = 0;
  // Blanks are skipped before a number but not before the comma: "10, 20" gives 10 and 20, "10
  // ,20" fails. The position is written only when both numbers are read.
  if (!ScanInt(text, at, x) || at >= text.size() || text[at] != ',') return false;
  ++at;
  if (!ScanInt(text, at, y)) return false;
  position = wxPoint(x, y);
  return true;
}

}  // namespace

// Built once and shared. A type listed here for kCommand also needs an entry in CommandOps, or
// HandleCommandEvent just skips it.
const std::vector<Route>& RouteTable() {
  static const std::vector<Route> table = [] {
    std::vector<Route> rows;
    const std::initializer_list<int> mouseKinds = {kKindStaticText, kKindStaticBitmap, kKindTextBox, kKindRichText};
    AddRows(rows, mouseKinds,
            {wxEVT_LEFT_UP, wxEVT_COMMAND_LEFT_DCLICK, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_UP, wxEVT_ENTER_WINDOW,
             wxEVT_LEAVE_WINDOW},
            RouteTo::kMouse);
    AddRows(rows, mouseKinds, {wxEVT_CHAR}, RouteTo::kKey);
    AddRows(rows, {kKindTreeCtrl}, {wxEVT_TREE_SEL_CHANGED}, RouteTo::kTree);
    // The notebook's own changes need HandleBookEvent, which can veto them; the tab kind further
    // down takes the change as a plain click.
    AddRows(rows, {kKindNotebook}, {wxEVT_NOTEBOOK_PAGE_CHANGED, wxEVT_NOTEBOOK_PAGE_CHANGING}, RouteTo::kBook);
    AddRows(rows, {kKindTextBox, kKindRichText}, {wxEVT_TEXT}, RouteTo::kCommand);
    AddRows(rows, {kKindCheckBox}, {wxEVT_CHECKBOX}, RouteTo::kCommand);
    AddRows(rows, {kKindRadioButton}, {wxEVT_RADIOBUTTON}, RouteTo::kCommand);
    AddRows(rows, {kKindToggleButton}, {wxEVT_TOGGLEBUTTON}, RouteTo::kCommand);
    AddRows(rows, {kKindFlatToggleButton, kKindButton, kKindBitmapButton, kKindFlatButton, kKindFlatChoice},
            {wxEVT_BUTTON, wxEVT_COMMAND_RIGHT_CLICK}, RouteTo::kCommand);
    AddRows(rows, {kKindRadioBox}, {wxEVT_RADIOBOX}, RouteTo::kCommand);
    AddRows(rows, {kKindSuperList},
            {wxEVT_BUTTON, wxEVT_COMMAND_LEFT_CLICK, wxEVT_COMMAND_RIGHT_CLICK, wxEVT_COMMAND_ENTER, wxEVT_LISTBOX,
             wxEVT_LISTBOX_DCLICK, EVT_SUPERLIST_LAYOUT(), EVT_SUPERLIST_PAST_END()},
            RouteTo::kCommand);
    AddRows(rows, {kKindSuperCombo}, {wxEVT_COMMAND_KILL_FOCUS, wxEVT_TEXT, EVT_SUPERCOMBO()}, RouteTo::kCommand);
    AddRows(rows, {kKindListCtrl}, {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_ACTIVATED},
            RouteTo::kCommand);
    AddRows(rows, {kKindCheckList}, {wxEVT_CHECKLISTBOX}, RouteTo::kCommand);
    AddRows(rows, {kKindNotebookTab}, {wxEVT_NOTEBOOK_PAGE_CHANGED}, RouteTo::kCommand);
    AddRows(rows, {kKindDateRange}, {wxEVT_COMMAND_ENTER}, RouteTo::kCommand);
    AddRows(rows, {kKindTreeCtrl}, {wxEVT_COMMAND_RIGHT_CLICK, wxEVT_TEXT}, RouteTo::kCommand);
    AddRows(rows, {kKindCalendar}, {wxEVT_CALENDAR_SEL_CHANGED}, RouteTo::kCommand);
    AddRows(rows, {kKindMultiLib}, {wxEVT_COMMAND_ENTER}, RouteTo::kCommand);
    return rows;
  }();
  return table;
}

std::vector<Route> RoutesFor(const GuiItem& item) {
  std::vector<Route> routes;
  for (const Route& route : RouteTable()) {
    if (route.kind == item.GetKind()) routes.push_back(route);
  }
  // The web view's event types exist once its library is loaded, which its window did.
  if (item.GetKind() == kKindWebBrowse) {
    const WebViewLibrary& web = LoadWebViewLibrary();
    if (web.create) AddRows(routes, {kKindWebBrowse}, {web.loaded, web.navigating}, RouteTo::kWeb);
  }
  // Every control reports focus, but a notebook tab, which is no window of its own.
  if (item.GetCategory() == kCategoryControl && item.GetKind() != kKindNotebookTab) {
    // Given by category, so a new control kind gets its focus reports without a table row.
    routes.push_back({item.GetKind(), wxEVT_SET_FOCUS, RouteTo::kFocus});
    routes.push_back({item.GetKind(), wxEVT_KILL_FOCUS, RouteTo::kFocus});
  }
  return routes;
}

// ---- FormChild --------------------------------------------------------------------------------

FormChild::FormChild(Form* form, wxWindow* control) : form_(form), control_(control) {
  // Bound without an id, so OnDestroy has to tell the control's own destruction from that of
  // windows inside it.
  Bind(wxEVT_DESTROY, &FormChild::OnDestroy, this);
}

// control_ is null when OnDestroy is deleting the handler; the chain was dealt with there.
FormChild::~FormChild() {
  if (control_ && IsInHandlerChain(control_, this)) control_->RemoveEventHandler(this);
}

void FormChild::OnMouse(wxEvent& event) {
  if (form_) {
    form_->HandleMouseEvent(event);
  } else {
    event.Skip();
  }
}

void FormChild::OnKey(wxKeyEvent& event) {
  if (form_) {
    form_->HandleKeyEvent(event);
  } else {
    event.Skip();
  }
}

void FormChild::OnFocus(wxFocusEvent& event) {
  if (form_) form_->HandleFocusEvent(event);
  // Skipped whatever the form did, because wx controls rely on their own focus handling.
  event.Skip();
}

void FormChild::OnTree(wxTreeEvent& event) {
  if (form_) form_->HandleTreeEvent(event);
  event.Skip();
}

void FormChild::OnBook(wxBookCtrlEvent& event) {
  if (form_) {
    form_->HandleBookEvent(event);
  } else {
    event.Skip();
  }
}

void FormChild::OnDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  // Destroy events climb from child windows, and those must not end this handler.
  if (event.GetEventObject() != control_) return;
  PassOnAndDetach(this, control_, event);
  control_ = nullptr;
  delete this;
}

// ---- Binding ----------------------------------------------------------------------------------

void Form::BindWindowEvents() {
  GuiItem* root = GetRootItem();
  if (!root || !window_) return;
  const int id = root->GetId();
  // The root's id keeps out events of other windows; a destroy event, for one, climbs up with the
  // id of the child it comes from.
  Bind(wxEVT_DESTROY, &Form::OnWindowDestroy, this, id);
  Bind(EVT_QUERY_CLOSE(), &Form::OnQueryCloseEvent, this, id);
  Bind(wxEVT_CLOSE_WINDOW, &Form::OnCloseWindow, this, id);
  Bind(wxEVT_ERASE_BACKGROUND, &Form::OnEraseEvent, this, id);
  Bind(wxEVT_SIZE, &Form::OnSizeEvent, this, id);
  if (root->GetKind() == kKindDialog) Bind(wxEVT_MOVE, &Form::OnMoveEvent, this, id);
  Bind(wxEVT_NAVIGATION_KEY, &Form::OnNavigationKeyEvent, this);
  Bind(EVT_FORM_BUSY_COMMAND(), &Form::OnBusyCommandEvent, this);
  Bind(EVT_FORM_PANEL_COMMAND(), &Form::OnPanelCommandEvent, this);
  if (wxTheApp) {
    // This binding sits on the application and not on the window's handler chain, so it needs its
    // own removal. UnbindDataNotify uses the stored id.
    dataNotifyId_ = window_->GetId();
    wxTheApp->Bind(EVT_FORM_DATA_NOTIFY(), &Form::OnDataNotifyEvent, this, dataNotifyId_);
  }
  std::vector<GuiItem*> items;
  root->CollectItems(items);
  for (GuiItem* item : items) BindControlEvents(item);
}

// Each call adds fresh bindings, so calling it twice for one control would run its handlers twice
// for each event.
void Form::BindControlEvents(GuiItem* item) {
  if (!item) return;
  // Recorded before the checks below, so an item without an id or a control can still be found by
  // name. Of two items with one name the later one replaces the earlier.
  names_[item->GetName()] = item;
  if (!window_ || item->GetId() == 0) return;
  wxWindow* control = window_->FindWindow(item->GetId());
  if (!control) return;
  const int id = item->GetId();
  const wxString& name = item->GetName();
  FormChild* child = nullptr;
  // Mouse, key and focus events do not climb to the parent window, so they need a handler on the
  // control. It is made at the first route that asks for it and shared by the rest.
  auto childFor = [&]() {
    if (!child) child = new FormChild(this, control);
    return child;
  };
  for (const Route& route : RoutesFor(*item)) {
    switch (route.to) {
      case RouteTo::kMouse:
        // childFor() runs before the child argument is read, since C++17 evaluates the object
        // expression ahead of the arguments. The binding owns its StringObject and deletes it, so
        // each Bind gets a new one.
        childFor()->Bind(wxEventTypeTag<wxEvent>(route.type), &FormChild::OnMouse, child, id, id,
                         new StringObject(name));
        break;
      case RouteTo::kKey:
        childFor()->Bind(wxEventTypeTag<wxKeyEvent>(route.type), &FormChild::OnKey, child, id, id,
                         new StringObject(name));
        break;
      case RouteTo::kFocus:
        childFor()->Bind(wxEventTypeTag<wxFocusEvent>(route.type), &FormChild::OnFocus, child, id, id,
                         new StringObject(name));
        break;
      case RouteTo::kTree:
        childFor()->Bind(wxEventTypeTag<wxTreeEvent>(route.type), &FormChild::OnTree, child, id, id,
                         new StringObject(name));
        break;
      case RouteTo::kBook:
        childFor()->Bind(wxEventTypeTag<wxBookCtrlEvent>(route.type), &FormChild::OnBook, child, id, id,
                         new StringObject(name));
        break;
      case RouteTo::kCommand:
        // Command events climb the window tree, so the form's place in its window's chain is
        // enough; the range of a single id keeps other controls out.
        Bind(wxEventTypeTag<wxCommandEvent>(route.type), &Form::HandleCommandEvent, this, id, id,
             new StringObject(name));
        break;
      case RouteTo::kWeb:
        Bind(wxEventTypeTag<wxWebViewEvent>(route.type), &Form::HandleWebEvent, this, id, id,
             new StringObject(name));
        break;
    }
  }
  // Pushed once, after its bindings are complete; from then on OnDestroy deletes it.
  if (child) control->PushEventHandler(child);
}

// ---- The window's events ----------------------------------------------------------------------

void Form::OnWindowDestroy(wxWindowDestroyEvent& event) {
  const bool own = event.GetEventObject() == window_;
  // Close from OnClose during the destruction must find the window going.
  if (own) closed_ = true;
  // The answer is ignored, as the window is already going. After a granted close request this is
  // the second call of OnClose, so an override must stand being called twice.
  OnClose();
  closing_ = true;
  event.Skip();
  if (!own) return;
  PassOnAndDetach(this, window_, event);
  // The destructor no longer sees the window, so the items let go of it here.
  ForgetWindow();
  window_ = nullptr;
  delete this;
}

void Form::OnQueryCloseEvent(QueryCloseEvent& event) {
  // Until initialised_ is set the close is refused without asking OnQueryClose.
  if (!initialised_ || !OnQueryClose()) event.SetCloseAllowed(false);
  event.Skip();
}

void Form::OnCloseWindow(wxCloseEvent& event) {
  // A close that cannot be vetoed goes ahead whatever OnClose says. The base OnClose returns
  // false, so a form that does not override it vetoes every close it may.
  if (!(initialised_ && OnClose()) && event.CanVeto()) {
    event.Veto();
    return;
  }
  closing_ = true;
  closed_ = true;
  auto* dialog = dynamic_cast<wxDialog*>(window_);
  if (modal_ && dialog && dialog->IsModal()) {
    // ShowModal destroys the window once the loop has ended; its result stays -1.
    modal_ = false;
    dialog->EndModal(wxID_CANCEL);
    return;
  }
  // wx's own close only hides a dialog.
  window_->Destroy();
}

void Form::OnEraseEvent(wxEraseEvent& event) {
  if (OnEraseBackground(event.GetDC())) event.Skip();
}

void Form::OnSizeEvent(wxSizeEvent& event) {
  wxIdleEvent idle;
  // Runs the idle handlers of the window and its children at once, so OnSize comes after their
  // work.
  window_->SendIdleEvents(idle);
  OnSize(event);
  event.Skip();
}

void Form::OnMoveEvent(wxMoveEvent& event) {
  wxIdleEvent idle;
  window_->SendIdleEvents(idle);
  event.Skip();
}

void Form::OnNavigationKeyEvent(wxNavigationKeyEvent& event) {
  if (OnNavigationKey(event)) event.Skip();
}

void Form::OnBusyCommandEvent(wxCommandEvent&) {
  wxBeginBusyCursor();
  // Kept in a local, as the form may be gone after OnBusyCommand. Freeze and Thaw must pair, so a
  // window that survives is thawed; the busy cursor is global and is ended either way.
  wxWindow* window = window_;
  if (window) window->Freeze();
  wxWeakRef<wxWindow> alive(window);
  OnBusyCommand();
  wxEndBusyCursor();
  if (alive) alive->Thaw();
}

void Form::OnPanelCommandEvent(wxCommandEvent&) { OnPanelCommand(); }

void Form::OnDataNotifyEvent(wxEvent& event) { OnDataNotify(event); }

// ---- The controls' events ---------------------------------------------------------------------

void Form::HandleCommandEvent(wxCommandEvent& event) {
  const StringObject* data = ControlOf(event);
  if (!data) return;
  // Copied, because the user data belongs to the binding and goes with it if the handler deletes
  // the form.
  const wxString control = data->GetText();
  ClickEvent click(control, event.GetInt(), event.GetExtraLong(), wxDefaultPosition, event.GetString());
  // An event text of "120,45" gives that position; one that does not scan leaves
  // wxDefaultPosition.
  if (!click.text.empty()) ScanPosition(click.text, click.position);
  // A list's row is its source's stored row.
  if (const GuiItem* item = FindItem(control); item && item->GetKind() == kKindSuperList) {
    auto* list = GetControl<DataBound>(control);
    util::DataSource* source = list ? list->GetDataSource() : nullptr;
    // Turns the index given by the list into the row number the source stores. Without a source or
    // rows click.row keeps its initial value.
    if (source && source->HasRows()) click.row = source->GetStoredRow(click.index);
  }
  const auto found = CommandOps().find(event.GetEventType());
  if (found == CommandOps().end()) {
    event.Skip();
    return;
  }
  bool reverted = false;
  switch (found->second) {
    case CommandOp::kClick:
      OnClick(click);
      break;
    case CommandOp::kChange:
      reverted = !ValidateCommandChange(event, control);
      break;
    case CommandOp::kText:
      OnTextChanged(control);
      break;
    case CommandOp::kDoubleClick:
      if (click.index >= 0) OnDoubleClick(click);
      break;
    case CommandOp::kRightClick:
      OnRightClick(click);
      break;
    case CommandOp::kMenu:
      OnMenu(click);
      break;
    case CommandOp::kFocus: {
      FocusEvent focus(control, nullptr);
      OnFocus(focus);
      break;
    }
    case CommandOp::kListLayout:
    case CommandOp::kListPastEnd: {
      OtherEvent other(found->second == CommandOp::kListLayout ? kOtherListLayout : kOtherListPastEnd, control);
      const auto* listEvent = dynamic_cast<const SuperListEvent*>(&event);
      other.value = util::Variant((listEvent ? listEvent->text : event.GetString()).ToStdWstring());
      OnOtherEvent(other);
      break;
    }
  }
  // Only locals and the event are used from here, because the handler may have deleted the form.
  if (click.stop) {
    event.StopPropagation();
    return;
  }
  // A refused change stops here, so handlers further on do not act on the refused value.
  if (!reverted) event.Skip();
}

bool Form::ValidateCommandChange(wxCommandEvent& event, const wxString& control) {
  UpdateEvent update(control, event.GetInt(), static_cast<int>(event.GetExtraLong()));
  update.new_value = event.GetString();
  // Only the focused control's recorded value is its own; a check box's old state is the other one.
  bool revertible = true;
  const GuiItem* item = FindItem(control);
  if (control == focusedName_) {
    update.old_value = valueAtFocus_;
  } else if (item && item->GetKind() == kKindCheckBox) {
    update.old_value = event.GetInt() ? "0" : "1";
  } else {
    // With no known old value a refusal leaves the control's content as it is and only stops the
    // event.
    revertible = false;
  }
  // A list's write-back carries the cell's old text.
  if (item && item->GetKind() == kKindSuperList) {
    if (const auto* old = dynamic_cast<const wxStringClientData*>(event.GetClientObject())) {
      update.old_value = old->GetData();
    }
  }
  if (event.GetEventType() == wxEVT_COMMAND_ENTER && event.GetClientData()) update.client_data = event.GetClientData();
  wxWeakRef<Form> alive(this);
  if (OnValidateChange(update)) {
    // OnValidateChange may have deleted the form; the change still counts as accepted.
    if (alive) OnChanged(update);
    return true;
  }
  if (alive && revertible) SetPropertyString(control, kPropValue, update.old_value);
  return false;
}

void Form::HandleMouseEvent(wxEvent& event) {
  event.Skip();
  const StringObject* data = ControlOf(event);
  if (!data) return;
  ClickEvent click(data->GetText(), wxString());
  const wxEventType type = event.GetEventType();
  // Enter and leave events are routed here too and match no branch; they only pass on.
  if (type == wxEVT_LEFT_UP) {
    OnClick(click);
  } else if (type == wxEVT_LEFT_DCLICK || type == wxEVT_COMMAND_LEFT_DCLICK || type == wxEVT_RIGHT_DCLICK) {
    OnDoubleClick(click);
  } else if (type == wxEVT_RIGHT_UP || type == wxEVT_TOOL_RCLICKED) {
    OnRightClick(click);
  }
}

void Form::HandleKeyEvent(wxKeyEvent& event) {
  const StringObject* data = ControlOf(event);
  if (!data) {
    event.Skip();
    return;
  }
  OtherEvent key(kOtherKey, data->GetText());
  key.value = util::Variant(event.GetKeyCode());
  key.flags = (event.AltDown() ? kModAlt : 0) | (event.ControlDown() ? kModControl : 0) |
              (event.ShiftDown() ? kModShift : 0) | (event.MetaDown() ? kModMeta : 0);
  // False from OnOtherEvent keeps the key from the control.
  event.Skip(OnOtherEvent(key));
}

void Form::HandleFocusEvent(wxFocusEvent& event) {
  event.Skip();
  if (closing_) return;
  const StringObject* data = ControlOf(event);
  if (!data) return;
  const wxString control = data->GetText();
  wxWeakRef<Form> alive(this);
  if (event.GetEventType() == wxEVT_SET_FOCUS) {
    // focusedName_ outlives the loss of focus, so coming back to the same control keeps its
    // recorded value and calls no OnFocus.
    if (control == focusedName_) return;
    focusedName_.clear();
    valueAtFocus_.clear();
    if (control.empty()) return;
    FocusEvent focus(control, event.GetWindow());
    OnFocus(focus);
    if (!alive) return;
    // Read after OnFocus, so a text which OnFocus puts into the control becomes the starting value
    // and not a change by the user.
    valueAtFocus_ = GetValue(control, wxString());
    focusedName_ = control;
    return;
  }
  // The calls below may move the focus, for example by opening a message box; the guard keeps that
  // second loss from starting the check again.
  if (killFocusGuard_) return;
  killFocusGuard_ = true;
  const wxString current = GetValue(control, wxString());
  // With "5" recorded and "7" in the control, OnValidateChange gets old "5" and new "7". A refusal
  // writes "5" back.
  if (control == focusedName_ && current != valueAtFocus_) {
    UpdateEvent update(control, -1, -1);
    update.old_value = valueAtFocus_;
    update.new_value = current;
    if (OnValidateChange(update)) {
      if (!alive) return;
      // Read again, because the validation may have rewritten the text; OnChanged then sees what
      // the control holds, and the next loss of focus compares with that.
      valueAtFocus_ = GetValue(control, wxString());
      update.new_value = valueAtFocus_;
      OnChanged(update);
    } else if (alive) {
      SetPropertyString(control, kPropValue, valueAtFocus_);
    }
    if (!alive) return;
  }
  FocusEvent lost(control, event.GetWindow());
  OnFocusLost(lost);
  if (alive) killFocusGuard_ = false;
}

void Form::HandleTreeEvent(wxTreeEvent& event) {
  const StringObject* data = ControlOf(event);
  if (!data) return;
  auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
  const wxTreeItemId item = event.GetItem();
  if (!tree || !item.IsOk()) return;
  auto* itemData = dynamic_cast<TreeItemDataText*>(tree->GetItemData(item));
  if (!itemData) return;
  // The click carries the id stored with the entry, not its place in the tree; the stored text
  // goes into value, the visible label into the click's text.
  ClickEvent click(data->GetText(), itemData->id, 0, wxDefaultPosition, tree->GetItemText(item));
  click.value = util::Variant(itemData->text);
  OnClick(click);
}

void Form::HandleBookEvent(wxBookCtrlEvent& event) {
  const StringObject* data = ControlOf(event);
  auto* book = dynamic_cast<Notebook*>(event.GetEventObject());
  if (!data || !book) {
    event.Skip();
    return;
  }
  const wxString control = data->GetText();
  const int selection = event.GetSelection();
  wxWindow* page = selection >= 0 && static_cast<size_t>(selection) < book->GetPageCount() ? book->GetPage(selection)
                                                                                           : nullptr;
  if (event.GetEventType() == wxEVT_NOTEBOOK_PAGE_CHANGING) {
    UpdateEvent update(control, -1, -1);
    // The page about to be selected, as the receivers know it.
    update.old_value = page ? page->GetName() : wxString();
    update.new_value = event.GetString();
    if (!OnValidateChange(update)) {
      event.Veto();
      return;
    }
    event.Skip();
    return;
  }
  // Set before the clicks, so the notebook's recorded page is already the new one when the
  // receivers run.
  book->SetCurrentPageIndex(selection);
  wxWeakRef<Form> alive(this);
  // One page change makes two clicks: first under the notebook's name, then, if the form is still
  // there, under the page's.
  ClickEvent click(control, -1, 0, wxDefaultPosition, wxString());
  OnClick(click);
  if (alive && page) {
    ClickEvent pageClick(page->GetName(), -1, 0, wxDefaultPosition, wxString());
    OnClick(pageClick);
  }
  event.Skip();
}

void Form::HandleWebEvent(wxWebViewEvent& event) {
  const StringObject* data = ControlOf(event);
  if (!data) return;
  const bool navigating = event.GetEventType() == LoadWebViewLibrary().navigating;
  OtherEvent web(navigating ? kOtherWebNavigating : kOtherWebLoaded, data->GetText());
  web.value = util::Variant(event.GetURL().ToStdWstring());
  // Only navigation can still be stopped; for a loaded page the answer has no effect.
  if (!OnOtherEvent(web) && navigating) event.Veto();
}

}  // namespace gui
