// A wizard described by a resource file: the standard wizard with pages in resource order.
#pragma once

#include <wx/wizard.h>

namespace gui {

// Next and Back keep the standard handling.
class Wizard : public wxWizard {
 public:
  Wizard(wxWindow* parent, int id, const wxString& title, const wxBitmap& bitmap, const wxPoint& position,
         long style)
      : wxWizard(parent, id, title, bitmap, position, style) {}
};

// A page made in its wizard with no bitmap and no neighbours yet.
class WizardPage : public wxWizardPageSimple {
 public:
  explicit WizardPage(Wizard* wizard) : wxWizardPageSimple(wizard) {}
};

}  // namespace gui
