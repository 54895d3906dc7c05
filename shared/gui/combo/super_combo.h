// The framework's combo box: a text box with optional edit and drop buttons, whose value, shown
// text and popup come from a selector; its text part, its buttons and the edit button's event.
#pragma once

#include <wx/panel.h>

#include "gui/controls/combo_selector.h"
#include "gui/controls/flat_button.h"
#include "gui/controls/text_ctrl.h"
#include "gui/base/control_types.h"

namespace gui {

// Style bits of the combo box, as the resource loader names them.
constexpr long wxMC_NO_FOCUS = 0x2;
constexpr long wxMC_DROP = 0x20;
constexpr long wxMC_EDIT = 0x40;
constexpr long wxMC_AUTO_DROP = 0x80;
constexpr long wxMC_NO_LIMIT = 0x100;
constexpr long wxMC_NOT_MANDATORY = 0x200;
constexpr long wxSC_SHORT_YEAR_ROLLOVER = 0x400;
constexpr long wxSC_FY_JULY = 0x800;

class SuperCombo;

// Posted with EVT_SUPERCOMBO when the edit button is pressed or F10 typed.
class SuperComboEvent : public wxCommandEvent {
 public:
  explicit SuperComboEvent(SuperCombo* combo = nullptr, wxEventType type = wxEVT_NULL);
  wxEvent* Clone() const override;

  SuperCombo* combo;
  wxString text;

 private:
  wxDECLARE_DYNAMIC_CLASS(SuperComboEvent);
};

// The edit (4310) and drop (4311) buttons: flat, never focused; a release hands the focus to the
// combo's text box.
class SuperComboButton : public FlatButton {
 public:
  SuperComboButton(SuperCombo* combo, int id, const wxString& imageName, const wxSize& size);

 private:
  void OnLeftUp(wxMouseEvent& event);

  SuperCombo* combo_;

  wxDECLARE_EVENT_TABLE();
};

// The text part: routes typing, navigation keys and focus changes to its combo.
class SuperComboTextCtrl : public TextCtrl {
 public:
  explicit SuperComboTextCtrl(SuperCombo* combo);

  // Remembers the combo's value for Undo (Escape).
  void SaveValue();
  const wxString& GetRememberedValue() const { return remembered_; }
  // The combo's SetValue with the remembered value, closing an open popup.
  void Undo() override;
  void SetEditable(bool editable) override;
  bool IsTextEditableByUser() const { return editable_; }
  bool AcceptsFocus() const override;

  void OnSetFocus(wxFocusEvent& event) override;
  void OnKillFocus(wxFocusEvent& event) override;
  void OnKey(wxKeyEvent& event) override;

  // The combo is going: nothing more is handed to it.
  void DetachCombo() { combo_ = nullptr; }

  bool focusMoving = false;
  bool noAutoOpen = false;
  bool complete = false;
  bool textEditable = true;
  bool ignoreChange = true;

 private:
  void OnTextChanged(wxCommandEvent& event);
  // Up, Down, PageUp, PageDown, Return, Tab, Ctrl+Home and Ctrl+End.
  static bool IsNavigationKey(const wxKeyEvent& event);
  // Passes the key on to the native control as any typed key.
  void PassOn(wxKeyEvent& event);

  SuperCombo* combo_;
  wxString remembered_;
  bool editable_ = true;

  wxDECLARE_EVENT_TABLE();
};

class SuperCombo : public wxPanel {
 public:
  static constexpr int kEditButtonId = 4310;
  static constexpr int kDropButtonId = 4311;

  SuperCombo(wxWindow* parent, int id, const wxString& value, const wxSize& size, long style);
  ~SuperCombo() override;

  // Installs the selector (owned); the old one goes, with the popup when one is open.
  void SetSelector(ComboSelector* selector);
  ComboSelector* GetSelector() const { return selector_; }
  // Always true. close closes an open popup; navigation moves the focus afterwards (1 next,
  // 2 previous, 3 and 4 with the window-change flag); remember keeps the value for Undo.
  bool SetValue(const wxString& value, bool close = false, int navigation = 0, bool remember = false);
  wxString GetValue() const { return value_; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  bool Enable(bool enable = true) override;
  void TogglePopup();
  void OnAddEdit();
  void ClosePopup(bool deletesSelector);
  // A text change that came from typing; complete allows the text to be completed.
  void OnChange(bool complete);
  // The focus left the text box or the popup's widget for that window (null: not named).
  void OnKillFocus(wxWindow* window);
  wxString GetLookupText(const wxString& field);
  wxString GetLookupField(int column);
  bool IsValueRequired() const { return valueRequired_; }
  // Completes the edit button's tooltips ("Add a new ...", "Edit this ...").
  void SetItemName(const wxString& name) { itemName_ = name; }
  const wxString& GetItemName() const { return itemName_; }

  // Extension points; the base does nothing and answers false.
  virtual void BeforeAddEdit() {}
  virtual bool OnUnmatchedText(const wxString&) { return false; }
  virtual bool RequestMissingKey(int) { return false; }

  void SetFocus() override;
  bool AcceptsFocusFromKeyboard() const override;
  bool SetBackgroundColour(const wxColour& colour) override;
  bool Destroy() override;

  SuperComboTextCtrl* GetTextCtrl() const { return text_; }
  SuperComboButton* GetEditButton() const { return editButton_; }
  SuperComboButton* GetDropButton() const { return dropButton_; }
  ComboSelWindow* GetPopup() const { return popup_; }
  wxWindow* GetPopupWidget() const { return popupWidget_; }
  bool IsBusy() const { return busy_; }
  bool IsEdited() const { return edited_; }
  // Whether the window is the combo, lies inside it or is one of its parts or its popup.
  bool Owns(const wxWindow* window) const;

 protected:
  void DoSetToolTip(wxToolTip* tip) override;

 private:
  friend class SuperComboTextCtrl;
  void OnButton(wxCommandEvent& event);
  void OnSetFocusEvent(wxFocusEvent& event);
  void OnRefresh(wxEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  // The work after the current event: clears busy, closes the popup when the focus has left,
  // takes the focus back into the text box. At most one is pending; it goes with the combo.
  void StartDeferredStep();
  void DeferredStep();
  // The focus has left the combo and all its parts: one kill-focus event, the popup closed.
  void FocusLeft(wxWindow* window);
  void SendFocusEvent(wxEventType type, wxWindow* window);
  void Navigation(int navigation, bool close);
  void UpdateEditButton(const wxString& before, const wxString& after);

  ComboSelector* selector_ = nullptr;
  SuperComboTextCtrl* text_ = nullptr;
  SuperComboButton* editButton_ = nullptr;
  SuperComboButton* dropButton_ = nullptr;
  ComboSelWindow* popup_ = nullptr;
  wxWindow* popupWidget_ = nullptr;
  wxString value_;
  wxString lastValue_;
  wxString itemName_;
  bool valueRequired_ = false;
  bool autoDrop_ = false;
  bool busy_ = false;
  bool edited_ = false;
  bool readOnly_ = false;
  bool enabled_ = true;
  bool stepPending_ = false;
  // A kill focus that named no window waits for the deferred step to see where the focus went.
  bool leavePending_ = false;
  // The kill focus for this stay was sent; the popup's closing sends none again.
  bool killSent_ = false;

  wxDECLARE_EVENT_TABLE();
};

// The combo box's link from its selector.
class SuperComboSelectorGlue : public ComboSelectorGlue {
 public:
  explicit SuperComboSelectorGlue(SuperCombo* combo) : combo_(combo) {}
  void SetValue(const wxString& value, bool close, int navigation) override;
  void OnKillFocus(wxWindow* window) override;
  void ClosePopup() override;
  wxWindow* GetHostWindow() override { return combo_; }
  wxString GetValue() override { return combo_->GetValue(); }
  bool IsValueRequired() override { return combo_->IsValueRequired(); }

 private:
  SuperCombo* combo_;
};

}  // namespace gui
