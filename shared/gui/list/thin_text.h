// The in-cell text editor and the in-cell check box.
#pragma once

#include <memory>

#include "gui/draw/wrapped_text.h"
#include "gui/list/thin_control.h"
#include "util/timer.h"

class wxMenu;

namespace gui {

class ThinControlText;

// Blinks the caret of its control.
class ThinControlTextTimer : public util::Timer {
 public:
  explicit ThinControlTextTimer(ThinControlText* owner) : text_owner(owner) {}
  void Notify() override;

  ThinControlText* text_owner;
};

class ThinControlText : public ThinControl {
 public:
  ThinControlText();
  ~ThinControlText() override;

  wxString GetText() const override { return state.text; }
  void Draw(wxDC& dc) override;
  void OnChanged(int kind) override;
  void OnFocus(bool again) override;
  void OnFocusLost(bool quiet) override;
  void AttachContainer(ThinContainer* container) override;

  // The edit text from the value: the formatter's text, a string's own text, else 2 places.
  virtual void TextFromValue();

  ThinControlTextTimer caret_timer;
  TextDrawState state;
  std::unique_ptr<wxMenu> edit_menu;
  std::unique_ptr<wxMenu> read_only_menu;
};

// A 13 x 13 box that shows the value as a bool.
class ThinControlCheck : public ThinControl {
 public:
  void Draw(wxDC& dc) override;
  void OnChanged(int) override {}
  // The point is relative to the cell.
  bool HitBox(const wxPoint& point) const;
};

// The box's place inside a cell of the size, by alignment (wxALIGN_RIGHT, wxALIGN_CENTRE, else left).
wxRect CheckBoxRect(const wxSize& cell, int alignment);

}  // namespace gui
