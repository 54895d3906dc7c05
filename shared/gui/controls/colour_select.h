// A colour swatch framed in black; a click on it opens the colour chooser. The value travels as
// text: "0x" and six lower-case hex digits.
#pragma once

#include <functional>

#include <wx/colour.h>
#include <wx/panel.h>

#include "gui/controls/small_picker.h"

namespace gui {

// Asks the user for a colour, starting from `initial`; an invalid colour when cancelled.
using ColourChooser = std::function<wxColour(wxWindow* parent, const wxColour& initial)>;
// Replaces the chooser (the toolkit's colour dialog by default; an empty one restores it) and
// returns the one it replaced.
ColourChooser SetColourChooser(ColourChooser chooser);

class ColourSelect : public SmallPicker<wxPanel> {
 public:
  ColourSelect(wxWindow* parent, int id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);

  // "0x" with six hex digits (read as pairs), a colour name or a "#" form; invalid when unread.
  static wxColour ParseColour(const wxString& text);

  void SetValue(const wxString& text);
  // An unset colour reads as six zeros.
  wxString GetValue() const;
  void SetColour(const wxColour& colour);
  const wxColour& GetColour() const { return colour_; }

 protected:
  virtual void Paint(wxPaintEvent& event);

 private:
  static constexpr unsigned kPressed = 0x2;
  void OnMouse(wxMouseEvent& event);

  wxColour colour_;
  unsigned state_ = 0;
};

}  // namespace gui
