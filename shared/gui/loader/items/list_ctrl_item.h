// "wxListCtrl": the native report list.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Describes a native list control with no fields of its own; columns or rows are not part of this
// item.
class GuiControlListCtrl : public GuiControl {
 public:
  GuiControlListCtrl(const wxString& name, GuiItem* parent) : GuiControl(kKindListCtrl, name, parent) {}
};

// Ignores child objects, unlike the notebook handlers, which read theirs.
class GuiControlListCtrlHandler : public GuiControlHandler {
 public:
  GuiControlListCtrlHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
