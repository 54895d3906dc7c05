#include "gui/loader/items/panel_item.h"

namespace gui {

void GuiContainerPanelHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxPanel"); }

GuiItem* GuiContainerPanelHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiContainerPanel(name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  item->SetPanelHidden(GetIntProperty(properties, "hidden", 0) != 0);
  if (HasProperty(properties, "bg")) item->SetWindowColour(ReadColour(GetTextProperty(properties, "bg")));
  // A top-level panel is titled by its name, so it starts hidden until its owner shows it.
  if (!parent) item->SetTitle(name);
  return item;
}

}  // namespace gui
