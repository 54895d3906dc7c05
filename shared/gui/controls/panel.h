// The window of a "wxPanel" resource object: a panel whose focus depends on its name and content.
#pragma once

#include <wx/panel.h>

namespace gui {

class Panel : public wxPanel {
 public:
  Panel() = default;

  // A tool strip (name containing "TOOLBAR") never takes the focus.
  bool AcceptsFocus() const override;
  // Only with children, tab traversal and the focus accepted.
  bool AcceptsFocusFromKeyboard() const override;
};

}  // namespace gui
