/*
 * Builds the cells of a sizer from "sizeritem" and "spacer" nodes. Both handlers refuse a node in
 * the wrong place or with the wrong number of children by returning null, and share ReadCell for
 * the layout values.
 */
#include "gui/loader/items/sizer_item.h"

#include "gui/loader/loader.h"

namespace gui {

namespace {

// A root item has a null parent and so counts as outside a sizer.
bool InsideSizer(const GuiItem* parent) { return parent && parent->GetCategory() == kCategorySizer; }

// Takes the handler because the flag names are parsed by its ParseStyle; a missing border or
// proportion becomes 0.
void ReadCell(const GuiItemHandler& handler, GuiSizerObj* item, const PropertyMap& properties) {
  item->SetFlag(handler.ParseStyle(GuiItemHandler::GetTextProperty(properties, "flag"), false));
  item->SetBorder(GuiItemHandler::GetIntProperty(properties, "border", 0));
  item->SetProportion(GuiItemHandler::GetIntProperty(properties, "option", 0));
}

}  // namespace

wxObject* GuiSizerObj::CreateWindow(wxWindow*, wxSizer*, wxObject*, OwningForm*, CustomControlFactory) {
  return nullptr;
}

void GuiSizerObjHandler::GetClassNames(wxArrayString& names) const { names.push_back("sizeritem"); }

GuiItem* GuiSizerObjHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                        const PropertyMap& properties, const ChildNodes& children) {
  // The size test also guarantees that children.front() below has an element.
  if (!InsideSizer(parent) || children.size() != 1) return nullptr;
  auto* item = new GuiSizerObj(name, parent);
  ReadCell(*this, item, properties);
  // The cell is made first because the child is read with the cell as its parent.
  item->AppendChild(CreateItemFromNode(children.front(), item), true);
  return item;
}

void GuiSizerObjSpacerHandler::GetClassNames(wxArrayString& names) const { names.push_back("spacer"); }

GuiItem* GuiSizerObjSpacerHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes& children) {
  if (!InsideSizer(parent) || !children.empty()) return nullptr;
  auto* item = new GuiSizerObjSpacer(name, parent);
  ReadCell(*this, item, properties);
  // Without "size" both sides are -1, the same as in a new spacer.
  const wxPoint size = ParsePair(GetTextProperty(properties, "size", "-1,-1"));
  item->SetSize(wxSize(size.x, size.y));
  return item;
}

}  // namespace gui
