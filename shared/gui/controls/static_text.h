// The window of a "wxStaticText" resource object; only the static-text item makes it, so forms
// can tell the loader's labels from static texts made elsewhere.
#pragma once

#include <wx/stattext.h>

namespace gui {

class StaticText : public wxStaticText {
 public:
  using wxStaticText::wxStaticText;
};

}  // namespace gui
