/*
 * Builds a wizard dialog and its pages from nested resource items. CreateItem reads the children,
 * and CreateWindow later makes the wizard first, then has each child make its window inside it.
 * Pages are collected in child order, linked, and only then used to size the wizard.
 */
#include "gui/items/wizard_item.h"

#include <vector>

#include <wx/app.h>

#include "gui/controls/wizard.h"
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
  names.push_back("wxWizardPage");
}

GuiItem* GuiContainerWizardPageHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes& children) {
  auto* item = new GuiContainerWizardPage(name, parent);
  ReadCommon(item, properties);
  ReadChildren(item, children);
  return item;
}

wxObject* GuiContainerWizard::CreateWindow(wxWindow*, wxSizer*, wxObject*, OwningForm* form,
                                           CustomControlFactory factory) {
  wxPoint position = GetPosition();
  // A position left at the default (-1, -1) becomes (0, 0); one set on the item is kept.
  if (position == wxDefaultPosition) position = wxPoint(0, 0);
  auto* wizard = new Wizard(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, id_, GetTitle(), bitmap_, position,
                            GetStyle());
  std::vector<WizardPage*> pages;
  for (GuiItem* child : children_) {
    // A child whose window is null or not a WizardPage fails the cast and is left out of the
    // chain.
    if (auto* page = dynamic_cast<WizardPage*>(child->CreateWindow(wizard, nullptr, nullptr, form, factory))) {
      pages.push_back(page);
    }
  }
  // Chain links a pair in both directions; three pages give 0-1 and 1-2, and with none or one the
  // loop does nothing.
  for (size_t i = 1; i < pages.size(); ++i) wxWizardPageSimple::Chain(pages[i - 1], pages[i]);
  // Comes after the chaining because wxWizard's fitting walks the next links from the first page.
  if (!pages.empty()) wizard->FitToPage(pages.front());
  return wizard;
}

wxObject* GuiContainerWizardPage::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                               CustomControlFactory factory) {
  // A page needs its wizard: without one there is no window to make it in.
  auto* wizard = dynamic_cast<Wizard*>(parent);
  if (!wizard) return nullptr;
  auto* page = new WizardPage(wizard);
  page->SetName(name_);
  CreateChildWindows(page, nullptr, form, factory);
  return page;
}

}  // namespace gui
