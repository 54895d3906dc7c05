/*
 * Builds a row or column sizer from a resource entry, either plain or framed by a static box.
 * CreateItem stores the settings and reads the children into the item; CreateWindow later makes
 * the sizer and passes it with the item to FillSizer. Only the framed kind has a window of its
 * own, so the label can be read or set for that kind alone.
 */
#include "gui/items/box_sizer_item.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/items/sizer_item.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {{L"wxBoxSizer", kKindBoxSizer}, {L"wxStaticBoxSizer", kKindStaticBoxSizer}};

}  // namespace

wxObject* GuiSizerBoxSizer::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm* form,
                                         CustomControlFactory factory) {
  // wxWidgets asserts on any other orientation; anything but vertical reads as the default.
  const int orientation = orientation_ == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL;
  wxSizer* sizer = nullptr;
  if (kind_ == kKindStaticBoxSizer) {
    auto* box = new wxStaticBox(parent, id_, label_, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    // Without a font property font_ stays invalid, which wxWidgets takes as a return to the
    // default font.
    box->SetFont(font_);
    if (hidden_) box->Hide();
    sizer = new wxStaticBoxSizer(box, orientation);
  } else {
    sizer = new wxBoxSizer(orientation);
  }
  return FillSizer(this, sizer, parent, form, factory);
}

bool GuiSizerBoxSizer::SetProperty(wxWindow* window, int id, const wxString& text) {
  if (kind_ != kKindStaticBoxSizer || id != kPropLabel || !window) return false;
  window->SetLabel(text);
  return true;
}

wxString GuiSizerBoxSizer::GetProperty(wxWindow* window, int id, const wxString&) {
  if (kind_ != kKindStaticBoxSizer || id != kPropLabel || !window) return wxString();
  return window->GetLabel();
}

void GuiSizerBoxSizerHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiSizerBoxSizerHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                             const PropertyMap& properties, const ChildNodes& children) {
  const int kind = FindClassKind(kClasses, classText);
  if (!kind) return nullptr;
  auto* item = new GuiSizerBoxSizer(kind, name, parent);
  // The value is stored as parsed and narrowed only in CreateWindow: both directions combined, 4 |
  // 8 = 12, would give a horizontal sizer.
  item->SetOrientation(ParseStyle(GetTextProperty(properties, "orient", "wxHORIZONTAL"), false));
  item->SetLabel(GetTextProperty(properties, "label"));
  item->SetHidden(GetIntProperty(properties, "hidden", 0) != 0);
  if (HasProperty(properties, "font")) item->SetFont(ReadFont(FindProperty(properties, "font")));
  ReadChildren(item, children);
  return item;
}

}  // namespace gui
