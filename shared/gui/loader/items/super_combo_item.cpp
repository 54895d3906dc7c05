#include "gui/loader/items/super_combo_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const StyleName kStyles[] = {
    {L"wxMC_EDIT", 0x40},          {L"wxMC_DROP", 0x20},         {L"wxMC_AUTO_DROP", 0x80},
    {L"wxMC_NO_LIMIT", 0x100},     {L"wxMC_NOT_MANDATORY", 0x200}, {L"wxSC_SHORT_YEAR_ROLLOVER", 0x400},
    {L"wxSC_FY_JULY", 0x800},
};

}  // namespace

GuiControlSuperComboHandler::GuiControlSuperComboHandler() { AddStyleNames(kStyles); }

void GuiControlSuperComboHandler::GetClassNames(wxArrayString& names) const { names.push_back("SuperCombo"); }

GuiItem* GuiControlSuperComboHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                 const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlSuperCombo(name, parent);
  ReadCommon(item, properties);
  item->SetSelector(GetTextProperty(properties, "selector"));
  return item;
}

}  // namespace gui
