// The drawn body of the list panel: a virtual list box with one row per visible row of the main
// data source, child records hanging off the rows, columns of fields drawn by windowless cell
// controls, and the binding, selection and notifications of its sources.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <wx/vlbox.h>

#include "gui/draw/button_bitmaps.h"
#include "gui/list/list_columns.h"
#include "gui/list/list_layout.h"
#include "util/observer.h"

namespace util {
class DataSource;
}

namespace gui {

class Form;
class SuperList;
class SuperListDataObject;
class ThinContainerListBox;

// The event id the body announces when its first visible row changes.
constexpr int kEventFirstRowChanged = 5112;

class SuperListBox : public wxVListBox, public util::Observer, public util::Observee {
 public:
  void SetScrollbar(int orient, int pos, int thumb, int range, bool refresh = true) override;
  void SetScrollPos(int orient, int pos, bool refresh = true) override;
  void GTKHandleRealized() override;
  SuperListBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
               bool readOnly);
  ~SuperListBox() override;

  void SetDataSource(util::DataSource* source, const wxString& keyField, bool owned, bool main,
                     const wxString& linkField = wxString());
  void SetColumns(const std::vector<SuperListColumn>& columns);
  wxString GetSelectedKey() const;
  wxString GetSelectedValue(const wxString& name) const;
  void SelectByKey(const wxString& text);
  void SetReadOnly(bool flag);
  bool IsReadOnly() const { return read_only_; }
  void AddRowStyle(const ConditionalListStyle& style) { row_styles_.push_back(style); }
  void Clear();
  // Scrolls the row to the top now, or once the body has room for a row (a notebook page not yet
  // shown gives it none).
  void ScrollToRowOnceShown(int row);
  void RefreshAll() override;
  void OnInternalIdle() override;
  void OnNotify(util::ObserverEvent& event) override;

  // ---- Geometry ----
  int GetGutterWidth() const;
  int GetColumnWidth(const SuperListColumn& column) const;
  int GetColumnWidth(size_t column) const;
  // Every column's drawn width, in order.
  std::vector<int> GetColumnWidths() const;
  int GetAvailableWidth() const;
  int GetScrolledWidth() const { return sums_.proportional_count + GetGutterWidth(); }
  void SetMinWidth(int width);
  int GetMinWidth() const { return min_width_; }
  int GetRowHeight() const { return row_height_; }
  void SetRequestedHeight(int height) { requested_height_ = height; }
  // The top of a row in client coordinates: negative above the first visible row.
  int GetRowTop(int row) const;
  // How far the rows are scrolled sideways: the rows, the header, the footer and the horizontal
  // bar all follow this one value.
  int GetScrollX() const { return scroll_x_; }
  // Scrolls sideways to the position (kept within the rows' width), repainting rows and header.
  void ScrollToX(int x);
  // The width the rows scroll over: the minimum width, at least the fixed columns and gutter.
  int GetContentWidth() const;
  // Both scroll bars set again from the rows and the room the window has now, the first row kept
  // so that the last row shows whole.
  void SyncScrollBars();

  // ---- Access ----
  util::DataSource* GetDataSource() const { return main_.source; }
  const ListBinding& GetMainBinding() const { return main_; }
  // Null for a source without child binding.
  const ListBinding* GetChildBinding(util::DataSource* source) const;
  // The child records of a row for a binding: the public rows of the child source.
  const std::vector<int>* GetChildRows(const ListBinding& binding, int row, util::Variant* link = nullptr) const;
  std::vector<SuperListColumn>& GetColumns() { return columns_; }
  const std::vector<SuperListColumn>& GetColumns() const { return columns_; }
  const std::vector<ConditionalListStyle>& GetRowStyles() const { return row_styles_; }
  ThinContainerListBox* GetCellContainer() const { return container_; }
  const ListStyle& GetSelectionStyle() const { return selection_style_; }
  SuperList* GetList() const;
  int GetStyle() const { return style_; }
  // The source's rows; the item count may say 1 for an empty source.
  int GetSourceRowCount() const;
  // The list box's current row, -1 for none.
  int GetCurrentRow() const;
  wxString GetLastKey() const { return last_key_; }
  void SetLastKey(const wxString& key) { last_key_ = key; }
  void SetRowImage(const ButtonBitmaps& image) { row_image_ = image; }
  const ButtonBitmaps& GetRowImage() const { return row_image_; }
  void SetSumsForLayout(const ColumnSums& sums) { sums_ = sums; }
  const ColumnSums& GetSums() const { return sums_; }
  // Announces event 5112 when the first visible row moved since the last announcement.
  void AnnounceFirstRow();
  // Where sorts by child records find the main source, for as long as the body lives.
  util::DataSource** GetMainSourceSlot() { return &main_.source; }

  // ---- Input ----
  // Focuses the first editable cell, row by row, when no cell and no multiple selection is set.
  void FocusFirstEditableCell();
  void FocusCell(int row, int fieldId);
  // Without a focused cell: the first editable cell of the highlighted row (else of the first
  // visible row), or the first editable cell of the list when that row has none.
  void FocusHighlightedCell();
  // wxEVT_LISTBOX with extra long 16 through the panel's handler, processed or posted.
  void ReportSelection(int row, bool post);
  // Rows are dragged only with a format; the drop handler receives rows dropped on the body.
  void SetDragFormat(const wxString& format);
  const wxString& GetDragFormat() const { return drag_format_; }
  void SetDropHandler(Form* form);
  Form* GetDropHandler() const { return drop_handler_; }
  // A row of a body of this process dropped at a point of this body: the drop handler's answer.
  bool Drop(const SuperListDataObject& data, const wxPoint& at);
  int GetHotRow() const { return hot_row_; }
  int GetLeftPressedRow() const { return left_pressed_row_; }
  int GetRightPressedRow() const { return right_pressed_row_; }
  int GetDragRow() const { return drag_row_; }
  // The row image's box of a row, in client coordinates.
  wxRect GetRowImageBox(int row) const;
  // The body the mouse is over, for comparison only: it may be gone.
  static const SuperListBox* GetBodyUnderMouse();

  // The wxVListBox operations.
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override;
  wxCoord OnMeasureItem(size_t row) const override;
  void OnDrawSeparator(wxDC& dc, wxRect& rect, size_t row) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t row) const override;
  // The list box's class attributes come from a GTK widget made for each question, and every
  // paint DC asks: kept until the theme changes.
  wxVisualAttributes GetDefaultAttributes() const override;

  // Set by the panel when it keeps its height (the column installation's size bound).
  bool keep_height = false;
  int max_auto_height = 200;
  int header_lines = 1;

 private:
  // Lets go of the sources, rows and columns without touching the window.
  void ReleaseSources();
  int pending_top_row_ = -1;
  void OnSize(wxSizeEvent& event);
  void OnPaintEvent(wxPaintEvent& event);
  bool realized_ = false;
  bool scroll_bars_waiting_ = false;
  int scroll_x_ = 0;
  bool syncing_ = false;
  wxSize synced_client_;
  void SetWaitingScrollBars();
  // GTK lays a bar's thumb out again only when asked.
  void RelayBars();
  std::pair<int, int> relayed_{-1, -1};  // first row and sideways position the bars were laid out at
  bool HasRoomOnScreen() const;
  void ScrollToPendingRow();
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  void OnScrollWin(wxScrollWinEvent& event);
  void OnFocusEvent(wxFocusEvent& event);
  void OnMouseEvent(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyEvent(wxKeyEvent& event);
  void OnSelection(wxCommandEvent& event);
  void OnCommandEnter(wxCommandEvent& event);
  void OnCellAreaMouse(wxMouseEvent& event);
  void OnGutterMouse(wxMouseEvent& event);
  // The editable fields of the shown columns, in field-id order.
  std::vector<const SuperListField*> EditableFields() const;
  // Focuses the first of the fields editable in the row; whether one was.
  bool FocusEditableCellOf(int row, const std::vector<const SuperListField*>& candidates);
  // The row under a client y, -1 outside the source's rows.
  int RowAt(int y) const;
  // The row a drag reaches at a client y, scrolling one line at the top and bottom edges.
  int EdgeRow(int y);
  void SelectDragRange(int y);
  void UpdateToolTip(const wxPoint& at);
  void StartDrag();
  // A row command (activation, right click) posted to the body.
  void PostRowCommand(wxEventType type, int row, const wxString& text);
  bool AnyRowStyleHolds(int flag, int row);
  // Whether the last row style with the flag holds for the row.
  bool LastRowStyleHolds(int flag, int row);
  bool HasEditableField() const;
  void RepaintRow(int row);
  // The process-wide body under the mouse: a reference never followed.
  static const SuperListBox*& UnderMouse();
  void MeasureRowHeight(bool translated);
  int ImageSide() const;
  bool RowStyleHolds(const ConditionalListStyle& style, int row) const;
  void DrawRowImage(wxDC& dc, const wxRect& rect, int row) const;

  ListBinding main_;
  std::map<util::DataSource*, ListBinding> children_;
  ThinContainerListBox* container_ = nullptr;
  std::vector<SuperListColumn> columns_;
  int row_height_ = 0;
  ListStyle selection_style_;
  bool select_on_focus_ = true;
  std::vector<ConditionalListStyle> row_styles_;
  ButtonBitmaps row_image_;
  int hot_row_ = -1;
  int left_pressed_row_ = -1;
  int right_pressed_row_ = -1;
  int drag_row_ = -1;
  // A cell control took the mouse at the last press (a check box holds it until the release).
  bool cell_press_ = false;
  wxString drag_format_;
  Form* drop_handler_ = nullptr;
  int style_ = 0;
  int min_width_ = 0;
  int requested_height_ = -1;
  ColumnSums sums_;
  bool read_only_ = false;
  wxString last_key_;
  int last_first_row_ = 0;
  std::set<SuperList*> followed_lists_;
  // The last row whose top was worked out, so the cells of one row are not summed again.
  mutable int top_row_ = -1;
  mutable int top_y_ = 0;
  mutable size_t top_first_ = 0;
  // The column widths while one row is drawn.
  mutable std::vector<int> row_widths_;
  mutable bool row_widths_known_ = false;
  mutable std::optional<wxVisualAttributes> default_attributes_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
