// "DateRange": the date-range picker.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Describes a date range picker with no fields of its own; its options are carried as inherited
// style bits.
class GuiControlDateRange : public GuiControl {
 public:
  GuiControlDateRange(const wxString& name, GuiItem* parent) : GuiControl(kKindDateRange, name, parent) {}
};

class GuiControlDateRangeHandler : public GuiControlHandler {
 public:
  // Registers the picker's style names, which must be known before a style text is parsed.
  GuiControlDateRangeHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
