/*
 * Builds box sizer items, plain or with a static box, and fills them before their child objects
 * are read.
 */
#include "gui/loader/items/box_sizer_item.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxBoxSizer", kKindBoxSizer}, {L"wxStaticBoxSizer", kKindStaticBoxSizer}};

}  // namespace

void GuiSizerBoxSizerHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiSizerBoxSizerHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes& children) {
  // Kind 0 means no exact match, and the object is refused before anything is allocated.
  const int kind = FindClassKind(kClasses, classText);
  if (!kind) return nullptr;
  auto* item = new GuiSizerBoxSizer(kind, name, parent);
  // A missing orientation is parsed as "wxHORIZONTAL", which gives 4.
  item->SetOrientation(ParseStyle(GetTextProperty(properties, "orient", "wxHORIZONTAL"), false));
  item->SetLabel(GetTextProperty(properties, "label"));
  item->SetHidden(GetIntProperty(properties, "hidden", 0) != 0);
  // Without a font element the item's font stays unset.
  if (HasProperty(properties, "font")) item->SetFont(ReadFont(FindProperty(properties, "font")));
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
