// "SuperList": the data-bound list of the list subsystem.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

// Carries two settings from the resource to the window, a minimum width and the keep-height
// choice; the handler must set both before CreateWindow, which reads them once.
class GuiControlSuperList : public GuiControl {
 public:
  GuiControlSuperList(const wxString& name, GuiItem* parent) : GuiControl(kKindSuperList, name, parent) {}
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;
  // Refuses each pointer id, so a data source cannot be given to the list this way, unlike a
  // SuperCombo with a list selector.
  bool SetPointerProperty(wxWindow*, int, void*) override { return false; }
  bool SetProperty(wxWindow* window, int id, const wxString& text) override;
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override;

  int GetMinWidth() const { return minWidth_; }
  void SetMinWidth(int width) { minWidth_ = width; }
  // The body's minimum height is bounded by the list's current height, not its requested one.
  bool KeepsHeight() const { return keepHeight_; }
  void SetKeepHeight(bool keep) { keepHeight_ = keep; }

 private:
  // Meant for the inner list box, not the whole list; 0 means none was asked for.
  int minWidth_ = 0;
  // Worked out from the enclosing sizer item's flag, not from a property of the list.
  bool keepHeight_ = false;
};

class GuiControlSuperListHandler : public GuiControlHandler {
 public:
  GuiControlSuperListHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
