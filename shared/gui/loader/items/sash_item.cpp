/*
 * Turns both sash window classes into one container item type, told apart by kind, and reads their
 * child items.
 */
#include "gui/loader/items/sash_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxSashWindow", kKindSashWindow}, {L"wxSashLayoutWindow", kKindSashLayoutWindow}};

// wxSW_3D, 0xc0, is wxSW_3DSASH and wxSW_3DBORDER together (0x40 | 0x80); wxSW_NOBORDER adds no
// bit.
const StyleName kStyles[] = {
    {L"wxSW_NOBORDER", 0}, {L"wxSW_BORDER", 0x20}, {L"wxSW_3DSASH", 0x40}, {L"wxSW_3DBORDER", 0x80}, {L"wxSW_3D", 0xc0},
};

}  // namespace

GuiContainerSashHandler::GuiContainerSashHandler() { AddStyleNames(kStyles); }

void GuiContainerSashHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiContainerSashHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes& children) {
  // Only the part before '#' picks the kind, so "wxSashWindow#x" still gives kKindSashWindow.
  // SplitClassText below gets the whole text.
  const int kind = FindClassKind(kClasses, classText.BeforeFirst('#'));
  if (!kind) return nullptr;
  auto* item = new GuiContainerSash(kind, name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
