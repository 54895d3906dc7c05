// The cell container of the list body: cells are the fields of the list's columns by key, rows
// are main-source rows and the index is the child record inside a row. It makes the cell
// controls, their rectangles and hit tests, reads and writes values and styles each cell.
#pragma once

#include <map>
#include <vector>

#include <wx/colour.h>
#include <wx/font.h>

#include "gui/list/list_columns.h"
#include "gui/list/thin_container.h"

namespace gui {

class SuperListBox;

class ThinContainerListBoxCookie : public ThinContainerCookie {
 public:
  util::Variant link_value;
  SuperListField* field = nullptr;
  const ListBinding* child_binding = nullptr;
  wxRect rect;
};

class ThinContainerListBox : public ThinContainer {
 public:
  ThinContainerListBox(SuperListBox* body, bool readOnly);

  bool GetControlKeys(std::vector<wxString>& keys) override;
  ThinControl* CreateControl(const wxString& key) override;
  bool IsChildControl(const wxString& key) override;
  void* ReservedHook(ThinControl*, int, int) override { return nullptr; }
  ThinContainerCookie* CreateCookie(ThinControl* control, int row, int index) override;
  void ApplyCellStyle(ThinControl* control, int row, int index, ThinContainerCookie* cookie) override;
  bool HitTest(const wxPoint& point, wxString& key, int& row, int& index, int reserved = 0) override;
  void GetControlValue(util::Variant& value, ThinControl* control, int row, int index,
                       ThinContainerCookie* cookie) override;
  bool SetControlValue(const wxString& key, int row, int index, const util::Variant& value,
                       ThinContainerCookie* cookie) override;
  void GetControlRect(wxRect& rect, ThinControl* control, int row, int index, ThinContainerCookie* cookie) override;
  wxWindow* GetWindow() override;
  wxString FocusNext(const wxString& key) override;
  wxString FocusPrevious(const wxString& key) override;
  void RefreshControl(const wxString& key, int row) override;
  void SendControlEvent(const wxString& key) override;
  void OnControlTextChanged(const wxString&) override {}
  void OnControlCommitted(const wxString&) override {}
  // Past the last cell of the last row, or before the first cell of the first row.
  bool TabLeaves(bool forward) override;
  // Forward past the end the focus leaves once the end has been reported, unless a handler of
  // the report moved the focus or added a row.
  void LeaveByTab(bool forward) override;
  // The highlighted row's first editable cell, as the body chooses it.
  bool RestoreFocusCell() override;
  // After the report of the end of the row: the row count, the focus row and key it was made with.
  void AfterPastEnd(int rows, int row, const wxString& key);

  // The field map from the body's columns, then the records; applies the read-only flag.
  bool RebuildKeys();
  int ChildLineCount(const wxString& key, int row);
  bool MatchesStyle(const ConditionalListStyle& style, int row, int line);
  void OnListMouse(wxMouseEvent& event);
  SuperListField* FindField(const wxString& key) const;
  // Forgets the styles worked out for the last cell.
  void ClearStyleCache();

 private:
  // The child binding of a field's source, or null for a main-source or unbound field.
  const ListBinding* ChildBindingOf(const SuperListField& field) const;
  bool RowIsSpanning(int row);
  void ApplyStyle(ThinControl* control, const ListStyle& style, bool isCell);
  void RepaintRows(int from, int to);

  SuperListBox* body_;
  std::map<wxString, SuperListField*> fields_;

  // The styles of the last (row, key); see ApplyCellStyle.
  std::vector<wxColour> backgrounds_;
  std::vector<wxColour> texts_;
  wxFont style_font_;
  int cached_row_ = -1;
  wxString cached_key_;
  bool highlight_allowed_ = true;
  bool no_caching_ = false;
  bool cached_link_ = false;
  bool cached_read_only_ = false;
  bool cached_hidden_ = false;
  // Working flags of one call.
  bool link_ = false;
  bool read_only_cell_ = false;
  bool hidden_ = false;
  bool editable_override_ = false;
  bool highlight_ = true;
  wxColour window_colour_;
  wxColour window_text_colour_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace gui
