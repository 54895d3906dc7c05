// The list header's menu: the export of the shown rows to a comma-separated file, the column
// chooser and the reset to the application's columns; and the saved column layout.
#include <algorithm>
#include <memory>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include "comp/data_source_ascii.h"
#include "gui/controls/file_dialog.h"
#include "gui/list/column_chooser.h"
#include "gui/list/list_cells.h"
#include "gui/base/list_events.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "util/data_files.h"
#include "util/debug_output.h"
#include "util/settings_file.h"

namespace gui {

namespace {

// Created on first use, so it works whatever the order of static initialisation, and never
// deleted, so it stays usable during shutdown.
DocumentOpener& Opener() {
  static DocumentOpener* const opener = new DocumentOpener;
  return *opener;
}

// Text and comment children do not count, so an element holding only white space is treated as
// having no saved columns.
bool HasElementChild(const wxXmlNode& node) {
  for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() == wxXML_ELEMENT_NODE) return true;
  }
  return false;
}

}  // namespace

// Setting an empty opener brings back the system's default application in OpenDocument.
void SetDocumentOpener(DocumentOpener opener) { Opener() = std::move(opener); }

bool OpenDocument(const wxString& path) {
  const DocumentOpener& opener = Opener();
  return opener ? opener(path) : wxLaunchDefaultApplication(path);
}

// ---- Menu ----------------------------------------------------------------------------------

wxMenu* SuperList::GetHeaderMenu() {
  // Built once and owned by the list, so callers must not delete it. The two layout entries depend
  // on the layout name at the first call, while the export entry is switched on or off at each
  // call.
  if (!header_menu_) {
    header_menu_ = std::make_unique<wxMenu>();
    header_menu_->Append(kMenuExport, "Export to Excel", wxString());
    if (!layout_name_.empty()) {
      header_menu_->AppendSeparator();
      header_menu_->Append(kMenuSelectColumns, "Select columns", wxString());
      header_menu_->Append(kMenuResetLayout, "Reset to defaults", wxString());
    }
  }
  header_menu_->Enable(kMenuExport, GetDataSource() != nullptr);
  return header_menu_.get();
}

void SuperList::OnMenuCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case kMenuExport:
      Export();
      break;
    case kMenuSelectColumns:
      SelectColumns();
      break;
    case kMenuResetLayout:
      if (body_) ResetLayout(body_->GetColumns());
      break;
    default:
      break;
  }
  // Skipped for handled commands too, so that further handlers still see the event.
  event.Skip();
}

// ---- Export --------------------------------------------------------------------------------

void SuperList::Export() {
  if (!GetDataSource()) return;
  VslFileDialog dialog(this, "Choose output destination", wxString(), wxString(),
                       "Comma-delimited|*.csv|Comma-delimited UTF-8|*.csv", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                       wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = dialog.GetPath();
  // Both filters use the same extension, so only the index tells them apart: 1 is the second one,
  // UTF-8.
  if (!ExportRows(path, dialog.GetFilterIndex() == 1)) {
    wxMessageBox(wxString::Format("The list could not be written to \"%s\".", path), "Export to Excel",
                 wxOK | wxICON_ERROR, this);
    return;
  }
  OpenDocument(path);
}

// Builds a table in memory with one text column per field of each visible column, fills it row by
// row from the main source or the child lines, then writes it out. Returns false without a list
// body or a data source, or when the writing fails.
bool SuperList::ExportRows(const wxString& path, bool utf8) {
  util::DataSource* main = GetDataSource();
  if (!body_ || !main) return false;
  ThinContainerListBox* cells = body_->GetCellContainer();
  std::vector<SuperListField*> fields;
  std::vector<util::DataSourceField> names;
  for (SuperListColumn& column : body_->GetColumns()) {
    if (column.flags & kColumnHidden) continue;
    for (size_t f = 0; f < column.fields.size(); ++f) {
      wxString name = column.name;
      // A column "Price" with two fields is exported as "Price 1" and "Price 2"; a column with one
      // field keeps its plain title.
      if (column.fields.size() > 1) name += wxString::Format(" %d", static_cast<int>(f) + 1);
      names.emplace_back(name.ToStdWstring(), util::VariantString);
      // Points into the body's own columns, so these must not be added, removed or sorted while
      // the rows are read.
      fields.push_back(&column.fields[f]);
    }
  }
  // Filled by position: repeated and empty titles are columns of their own.
  util::DataSourceAscii table(true);
  table.SetFields(names);
  std::vector<util::Variant> values(fields.size());
  for (int row = 0; row < main->GetRowCount(); ++row) {
    for (size_t i = 0; i < fields.size(); ++i) {
      SuperListField& field = *fields[i];
      std::wstring text;
      // A field without a source of its own, or bound to the main one, has exactly one value per
      // row; other fields may have several lines or none.
      if (!field.source || field.source == main) {
        text = field.GetValue(row, row).ToString(0, 2);
      } else {
        // The child lines as the list shows them.
        ThinContainerListBoxCookie cookie;
        cookie.field = &field;
        const int lines = cells->ChildLineCount(field.GetKey(), row);
        for (int line = 0; line < lines; ++line) {
          util::Variant value;
          cells->GetControlValue(value, nullptr, row, line, &cookie);
          // Lines are joined within one cell, with no break before the first; a row without child
          // lines gives an empty text.
          if (line) text += L"\n";
          text += value.ToString(0, 2);
        }
      }
      if (field.flags & kFieldBlankRepeats) text = wxString(text).Trim(true).Trim(false).ToStdWstring();
      // The vector is reused for all rows, which works because each pass overwrites every element.
      values[i] = util::Variant(text);
    }
    table.AddRow(values);
  }
  return table.ExportCsv(path.ToStdWstring(), {}, utf8, L",");
}

// ---- Layout --------------------------------------------------------------------------------

void SuperList::LoadLayout(std::vector<SuperListColumn>& columns) {
  std::unique_ptr<wxXmlNode> node;
  if (!layout_name_.empty()) node.reset(util::LoadSettingsNode(L"superlist", layout_name_.ToStdWstring()));
  if (!node || !HasElementChild(*node)) {
    NumberPositions(columns);
    return;
  }
  ApplyLayoutNode(*node, columns);
}

void SuperList::SaveLayout(const std::vector<SuperListColumn>& columns) {
  // Checked before the node is built, so that none is made when there is nowhere to store it.
  if (layout_name_.empty() || !util::GetSettingsFile()) return;
  util::SaveSettingsNode(MakeLayoutNode(layout_name_, columns));
}

// The argument has to be the body's own column vector, since ColumnsRearranged reads the columns
// from the body again. Each column without a default is reported once and does not stop the reset.
void SuperList::ResetLayout(std::vector<SuperListColumn>& columns) {
  for (int missing = ResetColumns(column_defaults_, columns); missing > 0; --missing) {
    util::DebugOutput(L"Superlist: Reset Layout - column mismatch");
  }
  ColumnsRearranged();
}

// The common last step after any change to the columns. It recomputes the sums from the changed
// columns, hands them to the body, drops the wrapped titles and asks for a new header measurement.
// The event is posted last, when the list's own state is already up to date.
void SuperList::ColumnsRearranged() {
  if (!body_) return;
  const ColumnSums sums = SumColumns(body_->GetColumns());
  body_->SetSumsForLayout(sums);
  // The minimum includes 30 px for each visible share column, not just the pixel columns.
  body_->SetMinWidth(sums.fixed_width);
  body_->GetCellContainer()->RebuildKeys();
  wrapped_titles_.clear();
  layout_changed_ = true;
  header_needs_measure_ = true;
  Refresh(true);
  PostSuperListEvent(this, GetId(), EVT_SUPERLIST_LAYOUT(), layout_name_);
}

// ---- Column chooser ------------------------------------------------------------------------

util::DataSourceManual* SuperList::MakeColumnTable() const {
  // The caller owns the table. Its field names are the ones ApplyColumnTable reads back, so the
  // two must change together. Without a body it has the fields but no rows.
  auto* table = new util::DataSourceManual(std::vector<util::DataSourceField>{
      {L"uid", util::VariantInt},
      {L"name", util::VariantString},
      {L"display", util::VariantString},
      {L"sort", util::VariantInt},
      {L"hidden", util::VariantBool},
      {L"autosize", util::VariantBool},
      {L"size", util::VariantDouble}});
  if (!body_) return table;
  int uid = 0;
  for (const SuperListColumn& column : body_->GetColumns()) {
    table->AddRow({util::Variant(++uid), util::Variant(column.name.ToStdWstring()),
                   util::Variant(column.display.ToStdWstring()), util::Variant(column.sort),
                   util::Variant((column.flags & kColumnHidden) != 0), util::Variant(column.width <= 1),
                   util::Variant(column.width)});
  }
  return table;
}

void SuperList::ApplyColumnTable(util::DataSource& table) {
  if (!body_) return;
  std::vector<SuperListColumn>& columns = body_->GetColumns();
  // Widths and room are taken before any column changes, so every row is converted against the
  // layout the user was looking at.
  const std::vector<int> widths = body_->GetColumnWidths();
  const int room = body_->GetAvailableWidth() - body_->GetSums().fixed_width - body_->GetGutterWidth();
  for (int row = 0; row < table.GetRowCount(); ++row) {
    const wxString name = table.GetStringByName(L"name", row);
    auto found = std::find_if(columns.begin(), columns.end(),
                              [&](const SuperListColumn& column) { return column.name == name; });
    // Rows are matched by exact title, and one whose column no longer exists is passed over.
    if (found == columns.end()) continue;
    SuperListColumn& column = *found;
    column.sort = table.GetValueByName(L"sort", row).ToInt();
    SetColumnHidden(column, table.GetValueByName(L"hidden", row).ToBool());
    column.display = table.GetStringByName(L"display", row);
    double width = table.GetValueByName(L"size", row).ToDouble();
    const bool autosize = table.GetValueByName(L"autosize", row).ToBool();
    // The unit is converted only when the autosize choice contradicts the size. With a room of 540
    // px, 135 px becomes the share 0.25; the other way round, a share is frozen at the width it
    // was drawn with.
    if (autosize && width > 1) {
      width = PixelsToShare(width, room);
    } else if (!autosize && width <= 1) {
      // The index fits the widths because sorting waits until after the loop.
      width = widths[static_cast<size_t>(found - columns.begin())];
    }
    column.width = width;
  }
  std::stable_sort(columns.begin(), columns.end());
  ColumnsRearranged();
}

void SuperList::SelectColumns() {
  std::unique_ptr<util::DataSourceManual> table(MakeColumnTable());
  const wxString path = util::FindInSearchPath(L"maint.xrc", L"panel");
  // The chooser works on the table through a plain pointer, so the table is declared first and
  // outlives it. The weak reference turns null if the dialog is destroyed during ShowModal, which
  // the test below relies on.
  wxWeakRef<Form> chooser(new ColumnChooser(GetParent(), path, "COLUMNS", table.get(), &column_defaults_));
  // Any result other than 1 drops the edits, as they were made only in the table.
  if (chooser->ShowModal() == 1) ApplyColumnTable(*table);
  if (!chooser) return;
  // The chooser's list lets the table go before it is deleted; a chooser that never had a window
  // has nothing else to delete it.
  if (auto* own = chooser->GetControl<SuperList>("LST_COLUMNS")) own->Clear();
  if (chooser->GetWindow()) {
    chooser->Close(0);
  } else {
    delete chooser.get();
  }
}

}  // namespace gui
