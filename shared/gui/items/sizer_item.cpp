/*
 * Builds the cells of a sizer in two stages: the handlers turn resource nodes into item
 * descriptions, and CreateWindow later adds what a description makes to a live wxSizer. FillSizer
 * drives the second stage for a sizer by passing the new wxSizer down to its children, so a cell
 * adds itself and returns null. A nested sizer travels the other way: FillSizer returns it to the
 * enclosing sizer item, which adds it. Both kinds of cell filter their flags through
 * UsefulSizerFlags first.
 */
#include "gui/items/sizer_item.h"

#include <wx/sizer.h>
#include <wx/window.h>

#include "gui/loader/loader.h"

namespace gui {

namespace {

bool InsideSizer(const GuiItem* parent) { return parent && parent->GetCategory() == kCategorySizer; }

void ReadCell(const GuiItemHandler& handler, GuiSizerObj* item, const PropertyMap& properties) {
  item->SetFlag(handler.ParseStyle(GuiItemHandler::GetTextProperty(properties, "flag"), false));
  item->SetBorder(GuiItemHandler::GetIntProperty(properties, "border", 0));
  // The resource calls the proportion "option".
  item->SetProportion(GuiItemHandler::GetIntProperty(properties, "option", 0));
}

}  // namespace

int UsefulSizerFlags(const wxSizer* sizer, int flags) {
  constexpr int kHorizontal = wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL;
  constexpr int kVertical = wxALIGN_BOTTOM | wxALIGN_CENTRE_VERTICAL;
  if (const auto* box = dynamic_cast<const wxBoxSizer*>(sizer)) {
    // wxEXPAND already fills the cross direction of a box, so both alignment masks go: wxEXPAND |
    // wxALIGN_RIGHT | wxALL becomes wxEXPAND | wxALL.
    if (flags & wxEXPAND) return flags & ~(kHorizontal | kVertical);
    // In a vertical box wxALIGN_BOTTOM is dropped and wxALIGN_RIGHT stays; a horizontal box does
    // the reverse.
    return flags & ~(box->GetOrientation() == wxVERTICAL ? kVertical : kHorizontal);
  }
  // wxFlexGridSizer derives from wxGridSizer, so it is matched too. With alignment on one axis
  // only, wxEXPAND stays.
  if (dynamic_cast<const wxGridSizer*>(sizer) && (flags & wxEXPAND) && (flags & kHorizontal) && (flags & kVertical)) {
    return flags & ~wxEXPAND;
  }
  return flags;
}

wxObject* FillSizer(GuiSizer* item, wxSizer* made, wxWindow* parent, OwningForm* form,
                    CustomControlFactory factory) {
  // Must come before the children are made: a nested sizer for the same window then finds this one
  // in place and does not install itself.
  if (parent && !parent->GetSizer()) parent->SetSizer(made);
  for (GuiItem* child : item->GetChildren()) child->CreateWindow(parent, made, nullptr, form, factory);
  const GuiItem* owner = item->GetParent();
  const bool cell = owner && owner->GetCategory() == kCategorySizerItem;
  if (cell || (parent && parent->GetSizer() == made)) return made;
  // Neither the window's sizer nor another's cell: its windows stay, unmanaged.
  delete made;
  return nullptr;
}

wxObject* GuiSizerObj::CreateWindow(wxWindow* parent, wxSizer* sizer, wxObject*, OwningForm* form,
                                    CustomControlFactory factory) {
  if (!parent || !sizer || children_.empty()) return nullptr;
  GuiItem* child = children_.front();
  const int flags = UsefulSizerFlags(sizer, flag_);
  // The child gets no sizer, because its result is added below with this cell's proportion, flags
  // and border.
  wxObject* made = child->CreateWindow(parent, nullptr, nullptr, form, factory);
  if (auto* nested = dynamic_cast<wxSizer*>(made)) {
    sizer->Add(nested, proportion_, flags, border_);
  } else if (auto* window = dynamic_cast<wxWindow*>(made)) {
    sizer->Add(window, proportion_, flags, border_);
  } else {
    sizer->Add(10, 10, 0, 0, 0);
  }
  return nullptr;
}

wxObject* GuiSizerObjSpacer::CreateWindow(wxWindow*, wxSizer* sizer, wxObject*, OwningForm*, CustomControlFactory) {
  const int flags = UsefulSizerFlags(sizer, GetFlag());
  if (sizer) sizer->Add(width_, height_, GetProportion(), flags, GetBorder());
  return nullptr;
}

void GuiSizerObjHandler::GetClassNames(wxArrayString& names) const { names.push_back("sizeritem"); }

GuiItem* GuiSizerObjHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                        const PropertyMap& properties, const ChildNodes& children) {
  if (!InsideSizer(parent) || children.size() != 1) return nullptr;
  auto* item = new GuiSizerObj(name, parent);
  // Must run before the child is created: the child's handler gets this item as its parent, and
  // the SuperList handler reads the cell's flag from it.
  ReadCell(*this, item, properties);
  item->AppendChild(CreateItemFromNode(children.front(), item), true);
  return item;
}

void GuiSizerObjSpacerHandler::GetClassNames(wxArrayString& names) const { names.push_back("spacer"); }

GuiItem* GuiSizerObjSpacerHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                              const PropertyMap& properties, const ChildNodes& children) {
  if (!InsideSizer(parent) || !children.empty()) return nullptr;
  auto* item = new GuiSizerObjSpacer(name, parent);
  ReadCell(*this, item, properties);
  const wxPoint size = ParsePair(GetTextProperty(properties, "size", "-1,-1"));
  item->SetSize(wxSize(size.x, size.y));
  return item;
}

}  // namespace gui
