/*
 * Fills a scrolled panel with one icon and one column of text lines for each installed
 * application. The constructor takes over the list, and OnInitForm builds the rows from it once
 * the form's controls can be looked up.
 */
#include "window/installed_list.h"

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "engine/app_access.h"
#include "window/desktop_services.h"
#include "util/image_database.h"

InstalledList::InstalledList(wxWindow* parent, std::vector<InstalledApp> apps)
    : gui::Form(parent, "tindrove.xrc", "INSTALLED"), apps_(std::move(apps)) {}

bool InstalledList::OnInitForm() {
  FillSidePanel(GetControl<wxStaticBitmap>("BMP_SIDEBAR"), util::GetImage(L"sidebar"));
  auto* panel = dynamic_cast<wxScrolledWindow*>(FindWindowById(GetControlId("SCROLL_APPS")));
  wxSizer* sizer = panel ? panel->GetSizer() : nullptr;
  // Without the scrolled panel or its sizer the window still opens, with no rows.
  if (!sizer) return true;

  const ApplicationNames names = GetApplicationNames();
  wxFont nameFont = *wxStockGDI::instance().GetFont(wxStockGDI::FONT_NORMAL);
  nameFont.SetNumericWeight(700);
  auto text = [&](wxSizer* box, const wxString& label, int flags, long style = 0) {
    auto* line = new wxStaticText(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style, "staticText");
    // SetLabelText shows an ampersand in a name or path as it is, where a plain label would treat
    // it as a mnemonic mark.
    line->SetLabelText(label);
    box->Add(line, 0, flags, 5);
    return line;
  };
  for (const InstalledApp& app : apps_) {
    const wxBitmap icon = GetFileImage48(ProgramPath(app.install_path, app.name));
    sizer->Add(new wxStaticBitmap(panel, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"), 0,
               wxALL, 5);
    auto* box = new wxBoxSizer(wxVERTICAL);
    text(box, names.DisplayName(app.name), wxALL)->SetFont(nameFont);
    text(box, app.version, wxLEFT | wxRIGHT);
    // A folder wider than the panel is cut in the middle, so that its start and its own last
    // folders both show, and shows whole as the tooltip; the panel scrolls only up and down.
    wxStaticText* folder = text(box, app.install_path, wxALL | wxEXPAND, wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    // A minimum width of 1 keeps a long path from widening the row, while the height stays that of
    // the text.
    folder->SetMinSize(wxSize(1, folder->GetBestSize().y));
    folder->SetToolTip(app.install_path);
    box->Add(5, 5, 0, 0, 0);
    sizer->Add(box, 0, wxEXPAND, 0);
  }
  panel->Layout();
  // FitInside sets the scrollable area from the sizer, so it must follow the adding of the rows.
  panel->FitInside();
  return true;
}

void InstalledList::OnClick(gui::ClickEvent& event) {
  if (event.name == "BTN_OK") Close(0);
}
