#include "gui/loader/items/toggle_button_item.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxToggleButton", kKindToggleButton}, {L"FlatToggleButton", kKindFlatToggleButton}};

}  // namespace

void GuiControlToggleButtonHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlToggleButtonHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlToggleButton(FindClassKind(kClasses, classText, kKindToggleButton), name, parent);
  ReadCommon(item, properties);
  item->SetValue(GetTextProperty(properties, "checked", "0"));
  return item;
}

}  // namespace gui
