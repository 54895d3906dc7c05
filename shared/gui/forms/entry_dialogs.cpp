/*
 * Builds a small modal dialog around one text field and hands its content back when OK is pressed.
 * The base class creates the controls, and the event tables of the derived classes tie the button
 * ids to their handlers. A handler stores its result before EndModal, so the caller can read it
 * once ShowModal returns.
 */
#include "gui/forms/entry_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "util/dates.h"

namespace gui {

wxIMPLEMENT_CLASS(ComboEntryDialog, wxDialog);
wxIMPLEMENT_CLASS(DateEntryDialog, wxDialog);
wxIMPLEMENT_CLASS(DataSourceDialog, wxDialog);

wxBEGIN_EVENT_TABLE(ComboEntryDialog, wxDialog)
  EVT_BUTTON(kEntryOk, ComboEntryDialog::OnOk)
  EVT_BUTTON(kEntryCancel, ComboEntryDialog::OnCancel)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(DateEntryDialog, wxDialog)
  EVT_BUTTON(kEntryOk, DateEntryDialog::OnOk)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(DataSourceDialog, wxDialog)
  EVT_BUTTON(kEntryOk, DataSourceDialog::OnOk)
wxEND_EVENT_TABLE()

EntryDialogBase::EntryDialogBase(wxWindow* parent, const wxString& title) : wxDialog(parent, wxID_ANY, title) {
  entry_ = new wxTextCtrl(this, wxID_ANY);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kEntryOk, "OK"));
  buttons->Add(new wxButton(this, kEntryCancel, "Cancel"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(entry_, 0, wxEXPAND | wxALL, 5);
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  // The dialog takes ownership of the sizer and is sized to its contents.
  SetSizerAndFit(sizer);
}

void ComboEntryDialog::OnOk(wxCommandEvent&) {
  value_ = util::Variant(GetEntry()->GetValue().ToStdWstring());
  EndModal(kEntryOk);
}

void ComboEntryDialog::OnCancel(wxCommandEvent&) { EndModal(kEntryCancel); }

void DateEntryDialog::OnOk(wxCommandEvent&) {
  // Reset first, so that parsing does not start from the date of an earlier OK.
  date_ = wxDateTime();
  util::ParseDateText(date_, GetEntry()->GetValue().ToStdWstring(), false, false, false);
  EndModal(kEntryOk);
}

// Stores nothing: the text stays available through GetEntry while the dialog exists.
void DataSourceDialog::OnOk(wxCommandEvent&) { EndModal(kEntryOk); }

}  // namespace gui
