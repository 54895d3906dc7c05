/*
 * Builds a wizard and its pages as container items. The wizard reads its own properties and bitmap
 * first and then its children, while each page reads its content in the same way through a handler
 * of its own.
 */
#include "gui/loader/items/wizard_item.h"

#include "util/image_database.h"

namespace gui {

void GuiContainerWizardHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxWizard"); }

GuiItem* GuiContainerWizardHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                               const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiContainerWizard(name, parent);
  SplitClassText(classText, item);
  ReadCommon(item, properties);
  // An empty name is not looked up: the image database would report a missing ".png".
  const wxString bitmap = GetTextProperty(properties, "bitmap");
  if (!bitmap.empty()) item->SetBitmap(util::GetImage(bitmap.ToStdWstring()));
  ReadChildren(item, children);
  return item;
}

void GuiContainerWizardPageHandler::GetClassNames(wxArrayString& names) const {
  names.push_back("wxWizardPageSimple");
  // Both page names lead to the same item type, and the difference is not kept.
  names.push_back("wxWizardPage");
}

// Unlike the wizard, a page does not have its class text split.
GuiItem* GuiContainerWizardPageHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiContainerWizardPage(name, parent);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
