/*
 * Joins a text box, two optional buttons and a popup into one control whose value is a key and
 * whose shown text comes from a selector. A typed character passes through the text box's OnKey,
 * comes back as a text change and reaches OnChange; a pick in the popup comes back through the
 * glue to SetValue. Opening, closing and focus moves share the flags busy_, killSent_,
 * leavePending_ and focusMoving, which a deferred step settles once the current event is over. The
 * combo owns the selector until an open popup takes it over on destruction or replacement.
 */
#include "gui/combo/super_combo.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>

#include "comp/data_source_view.h"
#include "gui/controls/navigation.h"
#include "gui/base/form_events.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "util/help_text.h"
#include "util/image_database.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

// One for all combo text boxes: a text change made while handing one over is not handed again.
bool& InTextChanged() {
  static bool running = false;
  return running;
}

// A key of 0, an empty text or a text that is no number: the edit button offers to add.
bool CountsAsValue(const wxString& value) { return util::StringToInt(value.ToStdWstring()) != 0; }

// Sets the flag for the scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  // Clears the flag instead of restoring it, so scopes on one flag must not nest; OnTextChanged
  // tests it first.
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// ---- SuperComboEvent --------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(SuperComboEvent, wxCommandEvent);

SuperComboEvent::SuperComboEvent(SuperCombo* combo, wxEventType type)
    : wxCommandEvent(type, combo ? combo->GetId() : 0), combo(combo) {
  SetEventObject(combo);
}

// Queued events are cloned, so text is copied by hand here, and a new field would need the same.
wxEvent* SuperComboEvent::Clone() const {
  auto* copy = new SuperComboEvent(combo, GetEventType());
  copy->text = text;
  return copy;
}

// ---- SuperComboButton -------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(SuperComboButton, FlatButton)
  EVT_LEFT_UP(SuperComboButton::OnLeftUp)
wxEND_EVENT_TABLE()

SuperComboButton::SuperComboButton(SuperCombo* combo, int id, const wxString& imageName, const wxSize& size)
    : FlatButton(combo, id, ButtonBitmaps(imageName), wxString(), wxDefaultPosition, size,
                 kFlatNoFocus | kFlatKeepFocus),
      combo_(combo) {}

void SuperComboButton::OnLeftUp(wxMouseEvent& event) {
  // The event names no window, which makes OnSetFocusEvent move the focus into the text box. It is
  // queued so that the release is handled to its end first.
  wxFocusEvent focus(wxEVT_SET_FOCUS, combo_->GetId());
  focus.SetEventObject(combo_);
  combo_->GetEventHandler()->AddPendingEvent(focus);
  event.Skip();
}

// ---- SuperComboTextCtrl -----------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(SuperComboTextCtrl, TextCtrl)
  EVT_TEXT(wxID_ANY, SuperComboTextCtrl::OnTextChanged)
wxEND_EVENT_TABLE()

SuperComboTextCtrl::SuperComboTextCtrl(SuperCombo* combo)
    : TextCtrl(combo, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER,
               0, wxTextCtrlNameStr),
      combo_(combo) {}

void SuperComboTextCtrl::SaveValue() {
  if (combo_) remembered_ = combo_->GetValue();
}

void SuperComboTextCtrl::Undo() {
  if (combo_) combo_->SetValue(remembered_, true, 0, true);
}

void SuperComboTextCtrl::SetEditable(bool editable) {
  editable_ = editable;
  TextCtrl::SetEditable(editable);
}

bool SuperComboTextCtrl::AcceptsFocus() const {
  return TextCtrl::AcceptsFocus() && !(combo_ && combo_->HasFlag(wxMC_NO_FOCUS));
}

void SuperComboTextCtrl::OnTextChanged(wxCommandEvent& event) {
  // PassOn clears ignoreChange after each key it hands on, and each text change sets it again
  // below; otherwise text written by SetValue would come back as typing. InTextChanged keeps out
  // what OnChange writes itself.
  if (combo_ && !InTextChanged() && !ignoreChange) {
    FlagScope running(InTextChanged());
    combo_->OnChange(complete);
  }
  complete = false;
  ignoreChange = true;
  event.Skip();
}

bool SuperComboTextCtrl::IsNavigationKey(const wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_RETURN:
    case WXK_TAB:
      return true;
    case WXK_HOME:
    case WXK_END:
      // Plain Home and End move the caret in the text; only with Ctrl alone do they belong to the
      // popup.
      return event.GetModifiers() == wxMOD_CONTROL;
    default:
      return false;
  }
}

void SuperComboTextCtrl::PassOn(wxKeyEvent& event) {
  TextCtrl::OnKey(event);
  ignoreChange = false;
}

void SuperComboTextCtrl::OnKey(wxKeyEvent& event) {
  if (event.GetEventType() != wxEVT_CHAR || !combo_) {
    TextCtrl::OnKey(event);
    return;
  }
  const int code = event.GetKeyCode();
  ComboSelector* selector = combo_->GetSelector();
  if (code == WXK_F9) {
    combo_->TogglePopup();
    return;
  }
  if (code == WXK_F10) {
    combo_->OnAddEdit();
    return;
  }
  if (code == WXK_BACK || code == WXK_DELETE) {
    // With "Sm" typed and completed to "Smith", the selection runs from 2 to 5. Backspace alone
    // would remove just the completion, which OnChange would add again; widening the selection to
    // 1..5 leaves "S".
    if (selector && selector->AutoCompletes() && textEditable) {
      long from = 0, to = 0;
      GetSelection(&from, &to);
      // Backspace on a completion takes the character before it too.
      if (code == WXK_BACK && GetInsertionPoint() == from && from > 0) SetSelection(from - 1, to);
      complete = true;
    } else {
      complete = false;
    }
    PassOn(event);
    return;
  }
  if (IsNavigationKey(event)) {
    const bool moves = code == WXK_RETURN || code == WXK_TAB;
    if (wxWindow* widget = combo_->GetPopupWidget()) {
      if (textEditable) {
        wxKeyEvent copy(event);
        copy.SetEventType(wxEVT_CHAR);
        copy.SetId(widget->GetId());
        copy.SetEventObject(widget);
        widget->GetEventHandler()->ProcessEvent(copy);
      } else {
        combo_->OnChange(true);
      }
      complete = false;
      // The widget's handler may have detached the combo, hence the test. Tab takes two passes:
      // this call closes the popup and queues another Tab, which then finds no popup and moves the
      // focus in the branch below.
      if (moves && combo_) combo_->SetValue(combo_->GetValue(), true, event.ShiftDown() ? 2 : 1, false);
      return;
    }
    if (moves || code == WXK_UP || code == WXK_DOWN) {
      // Without a popup, Up and Down walk between controls like Shift+Tab and Tab, and Return
      // moves on too.
      combo_->SetValue(combo_->GetValue(), false, event.ShiftDown() || code == WXK_UP ? 2 : 1, false);
      return;
    }
    PassOn(event);
    return;
  }
  if (!editable_) return;
  complete = textEditable;
  PassOn(event);
}

void SuperComboTextCtrl::OnSetFocus(wxFocusEvent& event) {
  TextCtrl::OnSetFocus(event);
  if (combo_) {
    // A new stay begins: the next departure must be reported again, and a leave still waiting for
    // the deferred step is void.
    combo_->killSent_ = false;
    combo_->leavePending_ = false;
  }
  // Focus moves made by the combo itself are not announced. Naming this window in the event keeps
  // OnSetFocusEvent from setting the focus a second time.
  if (combo_ && !focusMoving) {
    wxFocusEvent focus(wxEVT_SET_FOCUS, combo_->GetId());
    focus.SetEventObject(combo_);
    focus.SetWindow(this);
    combo_->GetEventHandler()->ProcessEvent(focus);
    ComboSelector* selector = combo_ ? combo_->GetSelector() : nullptr;
    SuperComboButton* drop = combo_ ? combo_->GetDropButton() : nullptr;
    // TogglePopup sets noAutoOpen and FocusLeft clears it, so closing the popup does not open it
    // anew within one stay. With the pointer over the drop button, the click does the toggling; a
    // second toggle would undo it.
    if (combo_ && (combo_->autoDrop_ || (selector && selector->CanFilter())) && !combo_->GetPopup() && !noAutoOpen &&
        drop && !(drop->GetState() & kFlatHover)) {
      wxCommandEvent open(wxEVT_BUTTON, SuperCombo::kDropButtonId);
      open.SetEventObject(drop);
      combo_->GetEventHandler()->AddPendingEvent(open);
    }
  }
  event.Skip();
}

void SuperComboTextCtrl::OnKillFocus(wxFocusEvent& event) {
  if (combo_) {
    combo_->SetValue(combo_->GetValue(), false, 0, false);
    wxWindow* to = event.GetWindow();
    wxWindow* widget = combo_->GetPopupWidget();
    bool stays = false;
    // A move to the popup window or its list box does not count as leaving the combo.
    if (widget && to) {
      const auto* list = dynamic_cast<const SuperList*>(widget);
      stays = to == widget->GetParent() || (list && to == list->GetListBox());
    }
    if (!stays) combo_->OnKillFocus(to);
  }
  TextCtrl::OnKillFocus(event);
}

// ---- SuperCombo -------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(SuperCombo, wxPanel)
  EVT_BUTTON(SuperCombo::kEditButtonId, SuperCombo::OnButton)
  EVT_BUTTON(SuperCombo::kDropButtonId, SuperCombo::OnButton)
  EVT_SET_FOCUS(SuperCombo::OnSetFocusEvent)
  EVT_SIZE(SuperCombo::OnSizeEvent)
wxEND_EVENT_TABLE()

SuperCombo::SuperCombo(wxWindow* parent, int id, const wxString& value, const wxSize& size, long style) {
  Create(parent, id, wxDefaultPosition, size, (style & ~0x1F000000L) | wxBORDER_NONE, "panel");
  Bind(EVT_REFRESH(), &SuperCombo::OnRefresh, this);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(sizer);
  text_ = new SuperComboTextCtrl(this);
  sizer->Add(text_, 1, wxEXPAND, 0);
  // The button widths follow from this height: 24 pixels give an edit button of 19 (19.2 cut off)
  // and a drop button of 18.
  const int height = text_->GetSize().y;
  // The buttons overlap their left neighbour by a pixel.
  if (style & wxMC_EDIT) {
    editButton_ = new SuperComboButton(this, kEditButtonId, "add", wxSize(static_cast<int>(height * 0.8), height));
    sizer->Add(editButton_, 0, wxEXPAND | wxLEFT, -1);
  }
  if (style & wxMC_DROP) {
    dropButton_ = new SuperComboButton(this, kDropButtonId, "down", wxSize(static_cast<int>(height * 0.75), height));
    sizer->Add(dropButton_, 0, wxEXPAND | wxLEFT, -1);
  }
  autoDrop_ = (style & wxMC_AUTO_DROP) != 0;
  valueRequired_ = !(style & (wxMC_NO_LIMIT | wxMC_NOT_MANDATORY));
  text_->SetMinSize(size);
  SetMinSize(wxSize(size.x, height));
  SetSize(0, 0, size.x, height);
  SetValue(value, false, 0, true);
  edited_ = false;
  Fit();
  Show(true);
  // Nothing to choose from until a selector comes.
  Enable(false);
}

SuperCombo::~SuperCombo() {
  // The base destructor deletes the text box after this body; once detached, its late events no
  // longer reach the combo.
  if (text_) text_->DetachCombo();
  text_ = nullptr;
  // An open popup's widget still uses the selector: both go with the popup, which goes with
  // the combo's children.
  if (popup_) {
    popup_->SetDeletesSelector(true);
    selector_ = nullptr;
    popup_ = nullptr;
    popupWidget_ = nullptr;
  }
  delete selector_;
}

bool SuperCombo::Destroy() {
  // No yield here: events queued for the combo and its children go with them.
  if (popup_) {
    // The popup becomes the selector's owner; the destructor then finds selector_ null and deletes
    // nothing.
    popup_->SetDeletesSelector(true);
    selector_ = nullptr;
    ComboSelWindow* popup = popup_;
    popup_ = nullptr;
    popupWidget_ = nullptr;
    popup->Destroy();
  }
  return wxPanel::Destroy();
}

void SuperCombo::SetSelector(ComboSelector* selector) {
  if (selector == selector_) return;
  if (selector_) {
    if (popup_) {
      // The open popup's widget points at the old selector: it goes with the popup.
      busy_ = false;
      // ClosePopup refuses while busy_ is set, and the old selector would then stay with the open
      // popup.
      ClosePopup(true);
    } else {
      delete selector_;
    }
  }
  selector_ = selector;
  Enable(selector != nullptr);
  text_->SetFont(GetFont());
  if (!selector_) {
    SetValue(wxString(), false, 0, true);
    return;
  }
  selector_->SetGlue(new SuperComboSelectorGlue(this));
  text_->textEditable = selector_->IsTextEditable();
  SetReadOnly(readOnly_);
  SetValue(value_, false, 0, true);
}

void SuperCombo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Three causes lock the text, while readOnly_ keeps only the caller's wish, so Enable and
  // SetSelector can work the state out anew.
  if (text_) text_->SetReadOnly(!enabled_ || readOnly_ || (selector_ && selector_->WidgetKeepsFocus()));
  if (dropButton_) dropButton_->Enable(enabled_ && !readOnly_);
}

bool SuperCombo::Enable(bool enable) {
  enabled_ = enable;
  SetReadOnly(readOnly_);
  return wxPanel::Enable(enable);
}

bool SuperCombo::SetValue(const wxString& value, bool close, int navigation, bool remember) {
  const wxString before = lastValue_;
  if (text_) text_->SetFont(GetFont());
  // Where a value is required, an empty one is ignored: the text, the popup and the focus stay,
  // and no event is sent.
  if (!(value.empty() && valueRequired_) && text_) {
    // Compared with lastValue_, not value_, so that a key which OnChange took over without an
    // event while filtering is still announced here.
    const bool changed = value != lastValue_;
    value_ = value;
    const wxString typed = text_->GetValue();
    // Typed text without a key goes to OnUnmatchedText. If it answers true, the text is parsed
    // again, so an entry added by an override can supply the key. busy_ keeps the popup open
    // meanwhile.
    if (value_.empty() && !typed.empty() && edited_ && !busy_) {
      busy_ = true;
      const bool take = OnUnmatchedText(typed);
      busy_ = false;
      if (take && selector_) selector_->ParseText(typed, value_, nullptr);
    }
    if (selector_) {
      // The key gives the text, and that text, parsed again, gives the key that is kept. An empty
      // display text leaves the key as passed.
      const wxString display = selector_->GetDisplayText(value_);
      text_->SetVariant(display);
      wxString parsed;
      if (!display.empty() && selector_->ParseText(display, parsed, nullptr)) value_ = parsed;
      text_->SetSelection(selector_->GetSelectionStart(value_), selector_->GetSelectionEnd(value_));
    } else {
      text_->SetVariant(value_);
      text_->SetSelection(-1, -1);
    }
    if (FindFocus() != text_) text_->SetInsertionPoint(0);
    // Comes before Navigation, whose queued Tab must find the popup gone.
    if (close && popup_ && !busy_) ClosePopup(false);
    Navigation(navigation, close);
    if (changed) {
      // Queued, so handlers run after lastValue_ and the edit button are up to date.
      wxCommandEvent event(wxEVT_TEXT, GetId());
      event.SetEventObject(this);
      GetEventHandler()->AddPendingEvent(event);
    }
  }
  UpdateEditButton(before, value_);
  if (remember && text_) text_->SaveValue();
  lastValue_ = value_;
  return true;
}

void SuperCombo::UpdateEditButton(const wxString& before, const wxString& after) {
  if (!editButton_) return;
  // Only a change between value and no value swaps the picture: "0" to "17" does, "17" to "18"
  // leaves the button alone.
  const bool was = CountsAsValue(before);
  const bool is = CountsAsValue(after);
  if (was == is) return;
  editButton_->SetBitmaps(ButtonBitmaps(util::GetImage(is ? L"ellipses" : L"add")));
  if (!itemName_.empty()) editButton_->SetToolTip((is ? "Edit this " : "Add a new ") + itemName_);
}

void SuperCombo::Navigation(int navigation, bool close) {
  if (navigation == 1 || navigation == 2) {
    if (close && text_) {
      // After the popup has gone: the text box's Tab moves on.
      wxKeyEvent tab(wxEVT_CHAR);
      tab.m_keyCode = WXK_TAB;
      tab.SetShiftDown(navigation == 2);
      tab.SetId(text_->GetId());
      tab.SetEventObject(text_);
      text_->GetEventHandler()->AddPendingEvent(tab);
    } else {
      // Reached at once when no popup was open, or on the second pass, when the queued Tab
      // returns.
      NavigateFrom(this, (navigation == 2 ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward) |
                             wxNavigationKeyEvent::FromTab);
    }
  } else if ((navigation == 3 || navigation == 4) && GetParent()) {
    // The parent navigates in itself; GTK's own traversal sends no such event.
    wxNavigationKeyEvent event;
    event.SetFlags(navigation == 3 ? wxNavigationKeyEvent::IsForward | wxNavigationKeyEvent::WinChange
                                   : wxNavigationKeyEvent::WinChange);
    event.SetEventObject(GetParent());
    GetParent()->GetEventHandler()->ProcessEvent(event);
  }
}

// Turns the typed text into a key. A filtering selector narrows its rows by the text before the
// selection and returns without an event; any other parses the text and queues a wxEVT_TEXT for
// each change.
void SuperCombo::OnChange(bool complete) {
  if (!selector_ || !text_) return;
  edited_ = true;
  const wxString text = text_->GetValue();
  long from = 0, to = 0;
  text_->GetSelection(&from, &to);
  const bool atEnd = to == text_->GetLastPosition();
  if (selector_->CanFilter() && !text_->focusMoving) {
    auto* filter = dynamic_cast<TextFilter*>(selector_);
    if (!filter) return;
    filter->FilterByText(text.Left(static_cast<size_t>(std::max(0L, std::min<long>(from, text.length())))).ToStdWstring());
    auto* list = dynamic_cast<SuperList*>(popupWidget_);
    if (complete && !text.empty()) {
      wxString parsed;
      int caret = static_cast<int>(from);
      // A match completes the text: "Sm" with the caret at 2 becomes "Smith" with 2 to 5 selected,
      // so the next letter replaces the completion. If the selection ends before the text does,
      // the text stays as typed.
      if (selector_->ParseText(text, parsed, &caret) && !parsed.empty()) {
        // With a list open, its selection takes the key; value_ is written here only without one.
        if (list && list->GetListBox())
          list->GetListBox()->SelectByKey(parsed);
        else
          value_ = parsed;
        if (atEnd) {
          text_->SetVariant(selector_->GetDisplayText(parsed));
          text_->SetSelection(from, text_->GetLastPosition());
        } else {
          text_->SetSelection(to, to);
        }
        return;
      }
    }
    if (text.empty() && !valueRequired_) value_.clear();
    if (list) {
      util::DataSource* rows = filter->GetFilteredRows();
      if (rows && rows->HasRows() && complete && !text.empty())
        list->SelectRange(0, 0);
      else if (list->GetListBox())
        list->GetListBox()->SetSelection(wxNOT_FOUND);
    }
    return;
  }
  wxString parsed;
  int caret = static_cast<int>(from);
  const bool ok = selector_->ParseText(text, parsed, &caret);
  // A failed parse, or an empty key where a value is required, leaves the former key in place.
  if (ok && (!parsed.empty() || !valueRequired_)) value_ = parsed;
  if (complete) {
    text_->SetVariant(parsed.empty() ? text : selector_->GetDisplayText(value_));
    if (atEnd)
      text_->SetSelection(from, text_->GetLastPosition());
    else
      text_->SetSelection(to, to);
  }
  wxCommandEvent event(wxEVT_TEXT, GetId());
  event.SetEventObject(this);
  GetEventHandler()->AddPendingEvent(event);
  if (popup_ && popupWidget_ && complete) selector_->ShowValue(popupWidget_, parsed);
}

void SuperCombo::TogglePopup() {
  // F9 and the automatic opening come here too, so a combo without an enabled drop button opens no
  // popup.
  if (!selector_ || !dropButton_ || !dropButton_->IsEnabled()) return;
  if (popup_) {
    if (!busy_) ClosePopup(false);
    return;
  }
  if (!busy_) {
    // Stays set until the deferred step, so that focus events caused by the new popup cannot close
    // it while it opens.
    busy_ = true;
    popup_ = new ComboSelWindow(this, selector_);
    popupWidget_ = selector_->CreateWidget(popup_, EmptyWidgetParams());
    popup_->ShowUnder(popupWidget_);
  }
  // Without filtering, the typed text is parsed afresh so that the popup opens at the entry it
  // names. The selection is put back; if there was none, the whole text is selected.
  if (!selector_->CanFilter()) {
    long from = 0, to = 0;
    text_->GetSelection(&from, &to);
    int caret = 0;
    selector_->ParseText(text_->GetValue(), value_, &caret);
    text_->SetVariant(selector_->GetDisplayText(value_));
    if (from != to)
      text_->SetSelection(from, to);
    else
      text_->SetSelection(-1, -1);
  }
  if (popupWidget_) selector_->ShowValue(popupWidget_, value_);
  // The deferred step brings the focus back to the text box, whose arrival must not ask for the
  // popup again.
  if (!selector_->WidgetKeepsFocus()) text_->noAutoOpen = true;
  StartDeferredStep();
}

void SuperCombo::ClosePopup(bool deletesSelector) {
  if (!popup_ || busy_) return;
  ComboSelWindow* popup = popup_;
  // Cleared first, so that calls arriving while the popup is destroyed find none and return.
  popup_ = nullptr;
  popupWidget_ = nullptr;
  // The popup's closing tells the owner the focus left only when it has, and only once.
  if (!killSent_ && !Owns(FindFocus())) {
    killSent_ = true;
    SendFocusEvent(wxEVT_KILL_FOCUS, nullptr);
  }
  if (text_) text_->focusMoving = true;
  popup->DestroyPopup(deletesSelector);
  if (text_) text_->focusMoving = false;
  StartDeferredStep();
}

// F10 and the edit button both end here. The popup closes before the hook runs, and the event is
// queued, so its handler starts afterwards.
void SuperCombo::OnAddEdit() {
  if (!editButton_ || !editButton_->IsEnabled() || busy_) return;
  if (popup_) ClosePopup(false);
  BeforeAddEdit();
  SuperComboEvent event(this, EVT_SUPERCOMBO());
  GetEventHandler()->AddPendingEvent(event);
}

bool SuperCombo::Owns(const wxWindow* window) const {
  if (!window) return false;
  if (window == text_ || window == editButton_ || window == dropButton_ || window == popup_ || window == popupWidget_)
    return true;
  // Following the parents also accepts windows nested inside the combo's parts, not just the parts
  // themselves.
  for (; window; window = window->GetParent()) {
    if (window == this) return true;
  }
  return false;
}

// Called by the text box and, through the glue, by the popup's widget. It settles the typed text
// first and only then asks whether the focus has really left.
void SuperCombo::OnKillFocus(wxWindow* window) {
  if (text_ && value_.empty() && !text_->GetValue().empty() && edited_ && !busy_) {
    busy_ = true;
    OnUnmatchedText(text_->GetValue());
    busy_ = false;
  }
  // OnChange sets edited_, so the flag is cleared after this call.
  if (text_) OnChange(text_->IsTextEditableByUser());
  edited_ = false;
  if (Owns(window)) return;
  wxWindow* focus = FindFocus();
  // By now the focus may be back inside the combo, whatever window the event named.
  if (focus && focus != window && Owns(focus)) return;
  if (!window) {
    // GTK often names no window when the focus goes to another top-level window: the deferred
    // step decides by where the focus is then.
    leavePending_ = true;
    StartDeferredStep();
    return;
  }
  FocusLeft(window);
}

void SuperCombo::FocusLeft(wxWindow* window) {
  leavePending_ = false;
  if (text_) {
    text_->SaveValue();
    text_->noAutoOpen = false;
  }
  util::ShowHelpText(L"");
  // Set before sending, so that ClosePopup below does not report the same departure again.
  killSent_ = true;
  SendFocusEvent(wxEVT_KILL_FOCUS, window);
  ClosePopup(false);
}

void SuperCombo::SendFocusEvent(wxEventType type, wxWindow* window) {
  wxFocusEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetWindow(window);
  GetEventHandler()->ProcessEvent(event);
}

void SuperCombo::StartDeferredStep() {
  if (stepPending_) return;
  stepPending_ = true;
  CallAfter(&SuperCombo::DeferredStep);
}

void SuperCombo::DeferredStep() {
  // Cleared first, as ClosePopup below may ask for another step. That one finds no popup, so the
  // chain ends.
  stepPending_ = false;
  if (!text_) return;
  const bool inside = Owns(FindFocus());
  busy_ = false;
  if (leavePending_) {
    leavePending_ = false;
    if (!inside) {
      FocusLeft(nullptr);
      text_->focusMoving = false;
      return;
    }
  }
  if (!text_->focusMoving && !inside) {
    ClosePopup(false);
  } else if (selector_ && !selector_->WidgetKeepsFocus()) {
    // Typing needs the focus in the text box, unless the widget keeps it; focusMoving stops this
    // from counting as an arrival.
    text_->focusMoving = true;
    text_->SetFocus();
    text_->focusMoving = false;
  }
  text_->focusMoving = false;
}

void SuperCombo::SetFocus() {
  wxPanel::SetFocus();
  // Holds off the closing of an open popup until the deferred step sees where the focus has
  // settled.
  busy_ = true;
  if (text_) {
    text_->focusMoving = true;
    text_->SetFocus();
    text_->focusMoving = false;
  }
  StartDeferredStep();
}

void SuperCombo::OnSetFocusEvent(wxFocusEvent& event) {
  if (!text_) return;
  text_->SetInsertionPoint(0);
  const wxString shown = text_->GetValue();
  if (selector_)
    text_->SetSelection(selector_->GetSelectionStart(shown), selector_->GetSelectionEnd(shown));
  else
    text_->SetSelection(-1, -1);
  util::ShowHelpText(GetHelpTextAtPoint(wxDefaultPosition, wxHelpEvent::Origin_Unknown).ToStdWstring());
  // True for the event a button queues, which names no window; the text box's own event names
  // text_.
  if (event.GetWindow() != text_) {
    text_->focusMoving = true;
    text_->SetFocus();
    text_->focusMoving = false;
  }
}

void SuperCombo::OnButton(wxCommandEvent& event) {
  if (event.GetEventType() == wxEVT_BUTTON) {
    if (event.GetId() == kEditButtonId)
      OnAddEdit();
    else
      TogglePopup();
  }
  event.Skip();
}

void SuperCombo::OnRefresh(wxEvent& event) {
  SetValue(value_, false, 0, false);
  event.Skip();
}

void SuperCombo::OnSizeEvent(wxSizeEvent& event) {
  if (popup_) {
    const wxSize size = popup_->GetSize();
    // The popup grows with the combo but does not shrink: from 320, a combo of 400 widens it to
    // 400, and one of 200 leaves it there.
    popup_->SetSize(std::max(size.x, GetSize().x), size.y);
  }
  event.Skip();
}

wxString SuperCombo::GetLookupText(const wxString& field) {
  return selector_ ? selector_->LookupText(value_, field) : wxString();
}

wxString SuperCombo::GetLookupField(int column) {
  return selector_ ? selector_->LookupField(value_, column) : wxString();
}

bool SuperCombo::AcceptsFocusFromKeyboard() const {
  if (HasFlag(wxMC_NO_FOCUS)) return false;
  return text_ && text_->AcceptsFocusFromKeyboard();
}

bool SuperCombo::SetBackgroundColour(const wxColour& colour) {
  return text_ && text_->SetBackgroundColour(colour);
}

// The tip is handed over to this method, so without a text box to take it, it is deleted here.
void SuperCombo::DoSetToolTip(wxToolTip* tip) {
  if (text_)
    text_->SetToolTip(tip);
  else
    delete tip;
}

// ---- SuperComboSelectorGlue -------------------------------------------------------------------

void SuperComboSelectorGlue::SetValue(const wxString& value, bool close, int navigation) {
  // Picks are not remembered, so Undo still goes back to the value saved before them.
  combo_->SetValue(value, close, navigation, false);
}

void SuperComboSelectorGlue::OnKillFocus(wxWindow* window) { combo_->OnKillFocus(window); }

void SuperComboSelectorGlue::ClosePopup() {
  // TogglePopup would open a popup where there is none, hence the test.
  if (combo_->GetPopup()) combo_->TogglePopup();
}

}  // namespace gui
