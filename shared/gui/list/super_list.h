// The list panel: owns the list body and draws around it a header with the column titles and
// a footer with totals, averages and a status line.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/panel.h>

#include "gui/base/data_bound.h"
#include "gui/list/list_columns.h"
#include "gui/list/list_footer.h"
#include "gui/list/list_layout.h"

class wxMemoryDC;
class wxMenu;

namespace util {
class DataSource;
class DataSourceManual;
}

namespace gui {

class SuperListBox;

// Commands of the header's menu.
enum SuperListMenuCommand {
  kMenuExport = 491,
  kMenuResetLayout = 492,
  kMenuSelectColumns = 493,
};

// Opens a written file in the program the desktop associates with it; tests install their own.
// An empty function brings the desktop's opener back.
using DocumentOpener = std::function<bool(const wxString& path)>;
void SetDocumentOpener(DocumentOpener opener);
bool OpenDocument(const wxString& path);

class SuperList : public wxPanel, public DataBound {
 public:
  SuperList(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = 0);
  ~SuperList() override;

  SuperListBox* GetListBox() const { return body_; }
  util::DataSource* GetDataSource() const override;
  void SetDataSource(util::DataSource* source, const wxString& keyField, bool owns, bool main = true,
                     const wxString& linkField = wxString());
  // With a layout name the columns become the defaults and the user's saved layout (a new name)
  // or present arrangement (the same name) is applied; the name also turns the header's word
  // wrap on.
  void SetColumns(const std::vector<SuperListColumn>& columns, const wxString& layoutName = wxString());
  // Saves a changed layout and forgets the name, then releases the source and the columns.
  void Clear();
  std::vector<SuperListColumn>* GetColumns();
  wxString GetSelectedKey() const;
  void SelectByKey(const wxString& text);
  wxString GetSelectedValue(const wxString& name) const;
  void SetMinWidth(int pixels);
  void SetReadOnly(bool flag);
  bool IsReadOnly() const { return read_only_; }
  void AddRowStyle(const ConditionalListStyle& style);
  void AddSelectedRowStyle(const ListStyle& style);
  void GetSelectionRange(int& first, int& last) const;
  void SelectRange(int from, int to);
  void FocusFirstEditableCell();
  // The body tells the panel of its focus changes.
  void OnListFocus(bool gained);
  bool BodyHasFocus() const { return body_has_focus_; }
  // Sorts the main source by the sort column's first field and selects the remembered key again.
  void Sort();
  int GetSortColumn() const { return sort_column_; }
  int GetSortDirection() const { return sort_direction_; }
  // 3 idle, 1 pressed on a title, 2 resizing a column, 0 moving a column.
  int GetHeaderState() const { return header_state_; }
  int GetHeaderTarget() const { return header_target_; }
  bool IsArrowCursorShown() const { return arrow_cursor_shown_; }
  bool IsLayoutChanged() const { return layout_changed_; }
  void SetKeepHeight(bool keep);
  bool KeepsHeight() const { return keep_height_; }
  void SetMaxAutoHeight(int height);

  // Named values that the list's formulas can read.
  void SetNamedValue(const std::wstring& name, const util::Variant& value) { named_values_[name] = value; }
  bool GetNamedValue(const std::wstring& name, util::Variant& value) const;

  bool AcceptsFocus() const override;
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

  // The header's lines at the bold font's line height (at least 15 pixels each).
  int GetHeaderHeight() const;
  int GetFooterHeight() const;
  int GetHeaderLines() const { return header_lines_; }
  int GetFooterKinds() const { return footer_kinds_; }
  const std::vector<int>& GetCurrencyIds() const { return currency_ids_; }
  // The wrapped title lines of a column as the header shows them.
  wxString GetHeaderTitle(size_t column) const;
  wxString GetStatusText() const;
  // Works out the footer's sums; a change of currency ids lays the panel out again.
  void UpdateFooterSums();
  std::vector<FooterCell>& GetFooterCells() { return footer_cells_; }
  // The header strip drawn at the DC's origin: the paint handler's seam.
  void PaintHeader(wxDC& dc);

  // ---- Menu, export and layout ----
  // The header's menu, made on first use and kept: "Export to Excel" (enabled while the list has
  // a data source), and with a layout name at that time "Select columns" and "Reset to defaults".
  wxMenu* GetHeaderMenu();
  // Command 491: asks for the file, writes the rows and opens the file; a failed write is shown
  // in a message box and opens nothing.
  void Export();
  // The rows the list shows, in its order, with one text column per field of every visible
  // column, written to the path as comma-separated text; the writer's answer.
  bool ExportRows(const wxString& path, bool utf8);
  const wxString& GetLayoutName() const { return layout_name_; }
  const ColumnDefaults& GetColumnDefaults() const { return column_defaults_; }
  // Reads the layout saved under the layout name into the columns; positions 0, 1, 2 ... without one.
  void LoadLayout(std::vector<SuperListColumn>& columns);
  // Writes the columns under the layout name, when there is one and a settings file.
  void SaveLayout(const std::vector<SuperListColumn>& columns);
  // Command 492: the application's columns back.
  void ResetLayout(std::vector<SuperListColumn>& columns);
  // Command 493: the column chooser, applied when it ends with OK.
  void SelectColumns();
  // The chooser's table: uid, name, display, sort, hidden, autosize and size of every column.
  util::DataSourceManual* MakeColumnTable() const;
  // The chooser's rows applied to the columns, in row order.
  void ApplyColumnTable(util::DataSource& table);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnMenuCommand(wxCommandEvent& event);
  // After the columns' order, widths or visibility changed: sums, keys, repaint, layout event.
  void ColumnsRearranged();
  void OnChar(wxKeyEvent& event);
  void OnChanged(wxCommandEvent& event);
  void OnHeaderMouse(wxMouseEvent& event);
  void ShowResizeCursor(bool resize);
  void StartResize(int column, int x);
  void ResizeColumn(int x);
  void FinishMove();
  void RefreshHeaderStrip(bool erase);
  void LayOut();
  void MeasureHeader();
  // A bitmap as wide as the rows plus a scroll bar, cleared, selected into dc.
  wxBitmap NewStrip(wxMemoryDC& dc, int height) const;
  void PaintFooter(wxDC& dc);

  SuperListBox* body_ = nullptr;
  int sort_column_ = -1;
  int sort_direction_ = 2;
  bool body_has_focus_ = false;
  int header_lines_ = 1;
  int footer_kinds_ = 0;
  int max_auto_height_ = 200;
  wxString layout_name_;
  bool layout_changed_ = false;
  bool header_needs_measure_ = true;
  bool read_only_ = false;
  bool keep_height_ = false;
  bool layout_event_pending_ = true;
  bool arrow_cursor_shown_ = true;
  int header_state_ = 3;
  int header_target_ = 0;
  std::vector<int> currency_ids_;
  std::map<size_t, wxString> wrapped_titles_;
  std::vector<FooterCell> footer_cells_;
  std::vector<SuperListField*> footer_fields_;
  int last_row_ = -1;
  std::map<std::wstring, util::Variant> named_values_;
  ColumnDefaults column_defaults_;
  std::unique_ptr<wxMenu> header_menu_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
