// "wxGridSizer", "wxGridSizerProxy" and "wxFlexGridSizer": cells in rows and columns.
#pragma once

#include <vector>

#include "gui/loader/item_handler.h"

namespace gui {

class GuiSizerGridSizer : public GuiSizer {
 public:
  GuiSizerGridSizer(int kind, const wxString& name, GuiItem* parent) : GuiSizer(kind, name, parent) {}
  // A wxGridSizer or wxFlexGridSizer with rows enough for its cells and the growable rows and
  // columns that exist.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  int GetCols() const { return cols_; }
  int GetRows() const { return rows_; }
  int GetHGap() const { return hgap_; }
  int GetVGap() const { return vgap_; }
  void SetGrid(int rows, int cols, int vgap, int hgap) { rows_ = rows, cols_ = cols, vgap_ = vgap, hgap_ = hgap; }
  std::vector<int>& GrowableRows() { return growableRows_; }
  std::vector<int>& GrowableCols() { return growableCols_; }

 private:
  int cols_ = 1;
  int rows_ = 1;
  int hgap_ = 0;
  int vgap_ = 0;
  std::vector<int> growableRows_;
  std::vector<int> growableCols_;
};

class GuiSizerGridSizerHandler : public GuiSizerHandler {
 public:
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
