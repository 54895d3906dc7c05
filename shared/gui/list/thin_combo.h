// The in-cell combo: a text editor with a drop button that opens a selector's widget in a popup
// under the cell, and its form with a second button whose click goes to the list's owner.
#pragma once

#include <memory>

#include "gui/controls/combo_selector.h"
#include "gui/draw/button_bitmaps.h"
#include "gui/list/thin_text.h"

namespace gui {

class ThinControlCombo;

// The selector's way back to its cell.
class ThinControlComboSelectorGlue : public ComboSelectorGlue {
 public:
  explicit ThinControlComboSelectorGlue(ThinControlCombo* combo) : combo(combo) {}
  // The picked value becomes the cell's; with close the popup closes, else the text is selected.
  void SetValue(const wxString& text, bool close, int navigation) override;
  // Closes the popup unless the focus goes to the list itself.
  void OnKillFocus(wxWindow* window) override;
  void ClosePopup() override;
  wxWindow* GetHostWindow() override;
  wxString GetValue() override;
  bool IsValueRequired() override { return true; }

  ThinControlCombo* combo;
};

// Button state bits of the combo's buttons.
enum ThinComboButtonBit { kComboOver = 1, kComboLeftPressed = 2, kComboRightPressed = 4 };

class ThinControlCombo : public ThinControlText {
 public:
  static constexpr int kButtonWidth = 16;

  ThinControlCombo();
  ~ThinControlCombo() override;

  // Takes the selector (the old one is deleted) and gives it a new glue for this cell.
  void SetSelector(ComboSelector* selector, bool showRawValue);
  ComboSelector* GetSelector() const { return selector.get(); }
  // Opens the popup, or closes an open one.
  void OpenPopup();
  // Writes the text to the cell, gives the list the focus and closes the popup.
  void ClosePopup();
  bool IsPopupOpen() const { return popup != nullptr; }
  // The drop button: the right 16 pixels of the cell.
  wxRect GetButtonRect() const;

  void Draw(wxDC& dc) override;
  void OnChanged(int kind) override;
  void OnFocusLost(bool quiet) override;
  void OnMouseEvent(wxMouseEvent& event) override;
  void OnKeyEvent(wxKeyEvent& event) override;
  void TextFromValue() override;
  void ValueFromText(bool deleted, bool typed) override;

  int button_state = 0;
  bool busy = false;
  std::unique_ptr<ComboSelector> selector;
  ComboSelWindow* popup = nullptr;
  wxWindow* widget = nullptr;
  bool show_raw_value = false;
  bool text_editable = true;
  bool filter = false;

 protected:
  // The buttons show and react only in the focus row of an editable cell.
  bool ButtonsShow() const;
  // Draws a button of the set in the box with the state bits.
  static void DrawButton(wxDC& dc, const wxRect& box, const ButtonBitmaps& images, int bits);
  // Press, release and hover on a button whose state bits are given; true when a left click on
  // it ended (press and release over the button).
  bool ButtonMouse(wxMouseEvent& event, const wxRect& box, int& bits);
  // The write of the edit text to the cell that closing and leaving do.
  void StoreText();

  ButtonBitmaps drop_images_;
  bool images_loaded_ = false;
};

// A combo whose second button, left of the drop button, reports a click to the list's owner.
class ThinControlComboEdit : public ThinControlCombo {
 public:
  void Draw(wxDC& dc) override;
  void OnMouseEvent(wxMouseEvent& event) override;
  // The 16 pixels left of the drop button.
  wxRect GetSecondButtonRect() const;

  int second_state = 0;

 private:
  ButtonBitmaps second_images_;
};

}  // namespace gui
