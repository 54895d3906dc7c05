/*
 * Builds dialog and popup window items, then their child objects.
 */
#include "gui/loader/items/dialog_item.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxDialog", kKindDialog}, {L"PopupWindow", kKindPopupWindow}};

}  // namespace

void GuiContainerDialogHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiContainerDialogHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes& children) {
  // The kind is needed before the item exists, so the file part is cut off here first:
  // "wxDialog#a" gives "wxDialog".
  const wxString className = classText.BeforeFirst('#');
  auto* item = new GuiContainerDialog(FindClassKind(kClasses, className, kKindDialog), name, parent);
  // Called for its effect of storing the file; the returned class is not needed.
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
