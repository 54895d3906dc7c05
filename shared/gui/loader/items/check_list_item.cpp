/*
 * Builds items for controls made from an entry list, storing the kind that sets them apart.
 */
#include "gui/loader/items/check_list_item.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

// The two check list names give the same kind, so the item does not record which was used.
const ClassKind kClasses[] = {
    {L"wxCheckList", kKindCheckList},
    {L"wxCheckListBox", kKindCheckList},
    {L"wxRadioBox", kKindRadioBox},
    {L"wxNotebookTab", kKindNotebookTab},
};

const StyleName kStyles[] = {{L"wxRA_SPECIFY_ROWS", 0x8}, {L"wxRA_SPECIFY_COLS", 0x4}};

}  // namespace

GuiControlCheckListHandler::GuiControlCheckListHandler() { AddStyleNames(kStyles); }

void GuiControlCheckListHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlCheckListHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  // There is no fallback kind: an unlisted class text yields 0 and is refused before allocation.
  const int kind = FindClassKind(kClasses, classText);
  if (!kind) return nullptr;
  auto* item = new GuiControlCheckList(kind, name, parent);
  ReadCommon(item, properties);
  // The entries come from "content", which the common read does not cover.
  item->SetEntries(ReadContent(properties));
  return item;
}

}  // namespace gui
