#include "gui/loader/items/grid_sizer_item.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {
    {L"wxGridSizer", kKindGridSizer}, {L"wxGridSizerProxy", kKindGridSizer}, {L"wxFlexGridSizer", kKindFlexGridSizer},
};

}  // namespace

void GuiSizerGridSizerHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiSizerGridSizerHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes& children) {
  const int kind = FindClassKind(kClasses, classText);
  if (!kind) return nullptr;
  auto* item = new GuiSizerGridSizer(kind, name, parent);
  ReadIntList(FindProperty(properties, "growablerows"), item->GrowableRows());
  ReadIntList(FindProperty(properties, "growablecols"), item->GrowableCols());
  item->SetGrid(GetIntProperty(properties, "rows", 1), GetIntProperty(properties, "cols", 1),
                GetIntProperty(properties, "vgap", 0), GetIntProperty(properties, "hgap", 0));
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
