// Three small entry dialogs registered with the window system's class information. OK (5100)
// takes the entry and ends the modal loop with 5100; the combo entry also ends it with 5101 on
// Cancel (5101).
#pragma once

#include <wx/datetime.h>
#include <wx/dialog.h>

#include "util/variant.h"

class wxTextCtrl;

namespace gui {

enum EntryDialogId { kEntryOk = 5100, kEntryCancel = 5101 };

// A dialog with one text entry and the OK and Cancel buttons.
class EntryDialogBase : public wxDialog {
 public:
  EntryDialogBase(wxWindow* parent, const wxString& title);
  wxTextCtrl* GetEntry() const { return entry_; }

 private:
  wxTextCtrl* entry_;
};

class ComboEntryDialog : public EntryDialogBase {
 public:
  ComboEntryDialog(wxWindow* parent, const wxString& title) : EntryDialogBase(parent, title) {}
  const util::Variant& GetValue() const { return value_; }

 private:
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  util::Variant value_;
  wxDECLARE_CLASS(ComboEntryDialog);
  wxDECLARE_EVENT_TABLE();
};

class DateEntryDialog : public EntryDialogBase {
 public:
  DateEntryDialog(wxWindow* parent, const wxString& title) : EntryDialogBase(parent, title) {}
  const wxDateTime& GetDate() const { return date_; }

 private:
  void OnOk(wxCommandEvent& event);

  wxDateTime date_;
  wxDECLARE_CLASS(DateEntryDialog);
  wxDECLARE_EVENT_TABLE();
};

class DataSourceDialog : public EntryDialogBase {
 public:
  DataSourceDialog(wxWindow* parent, const wxString& title) : EntryDialogBase(parent, title) {}

 private:
  void OnOk(wxCommandEvent& event);

  wxDECLARE_CLASS(DataSourceDialog);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
