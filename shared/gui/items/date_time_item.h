// "DateTime": a date combo beside a time text box.
#pragma once

#include "gui/loader/item_handler.h"
#include "gui/loader/style_names.h"

namespace gui {

// Also registered with the handlers themselves.
inline constexpr StyleName kDateTimeAutoPm = {L"DATE_TIME_USE_AUTO_PM", 0x1};

class GuiControlDateTime : public GuiControl {
 public:
  GuiControlDateTime(const wxString& name, GuiItem* parent) : GuiControl(kKindDateTime, name, parent) {}
  // A gui::DateTime at least the item's size, with the common settings.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // 0 and 22: the date and time as a "datetime" text; set reads any date text, and one that reads
  // as no date clears both boxes.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;
};

class GuiControlDateTimeHandler : public GuiControlHandler {
 public:
  GuiControlDateTimeHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
