// "SubPanel": embeds a panel object of the same or another resource file.
#pragma once

#include "gui/loader/item_handler.h"

namespace gui {

class GuiContainerSubPanel : public GuiContainer {
 public:
  GuiContainerSubPanel(const wxString& name, GuiItem* parent) : GuiContainer(kKindSubPanel, name, parent) {}
  // The window of the embedded object, named by the alias when there is one; null without it.
  wxObject* CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject* unused, OwningForm* form,
                         CustomControlFactory factory) override;

  const wxString& GetPanelFile() const { return panelFile_; }
  void SetPanelFile(const wxString& file) { panelFile_ = file; }
  const wxString& GetPanelName() const { return panelName_; }
  void SetPanelName(const wxString& name) { panelName_ = name; }
  const wxString& GetPanelAlias() const { return panelAlias_; }
  void SetPanelAlias(const wxString& alias) { panelAlias_ = alias; }

 private:
  wxString panelFile_;
  wxString panelName_;
  wxString panelAlias_;
};

class GuiContainerSubPanelHandler : public GuiContainerHandler {
 public:
  GuiContainerSubPanelHandler();
  void GetClassNames(wxArrayString& names) const override;
  GuiItem* CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                      const PropertyMap& properties, const ChildNodes& children) override;
};

}  // namespace gui
