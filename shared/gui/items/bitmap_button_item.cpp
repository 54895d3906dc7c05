/*
 * Serves three button classes with one item type, whose kind decides which control is created. The
 * handler fills the item with the common properties and the image set, and CreateWindow builds the
 * control from them. Once the control exists, properties are read and set by its actual type
 * instead of the item's kind, and whatever is not handled here goes on to GuiControl.
 */
#include "gui/items/bitmap_button_item.h"

#include <wx/bmpbuttn.h>

#include "gui/controls/flat_button.h"
#include "gui/controls/flat_choice.h"
#include "gui/items/window_helpers.h"
#include "util/image_database.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {
    {L"wxBitmapButton", kKindBitmapButton}, {L"FlatButton", kKindFlatButton}, {L"FlatChoice", kKindFlatChoice},
};

// Two names share the bit 0x1, so the stored style does not tell which was written; its meaning
// depends on the control that receives it.
const StyleName kStyles[] = {
    {L"wxBU_AUTODRAW", 0x4}, {L"wxBU_EXACTFIT", 0x1}, {L"wxBU_LEFT", 0x40},          {L"wxBU_RIGHT", 0x100},
    {L"wxBU_TOP", 0x80},     {L"wxBU_BOTTOM", 0x200}, {L"FLAT_BUTTON_NO_FOCUS", 0x1},
};

}  // namespace

GuiControlBitmapButtonHandler::GuiControlBitmapButtonHandler() { AddStyleNames(kStyles); }

void GuiControlBitmapButtonHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlBitmapButtonHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlBitmapButton(FindClassKind(kClasses, classText, kKindBitmapButton), name, parent);
  ReadCommon(item, properties);
  item->SetBitmaps(GetTextProperty(properties, "bitmap"));
  return item;
}

wxObject* GuiControlBitmapButton::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                               CustomControlFactory) {
  if (kind_ == kKindFlatButton) {
    // The normal image decides for the whole set: without it the button is made from its label
    // alone, even if images for other states were loaded.
    auto* flat = bitmaps_.normal.IsOk()
                     ? new FlatButton(parent, id_, bitmaps_, GetLabel(), GetPosition(), GetSize(), GetStyle())
                     : new FlatButton(parent, id_, GetLabel(), GetPosition(), GetSize(), GetStyle());
    // Measured again in the item's font.
    flat->SetButtonFont(GetFont());
    flat->SetLabel(flat->GetLabel());
    ApplyCommonSettings(flat);
    return flat;
  }
  if (kind_ == kKindFlatChoice) {
    auto* choice = new FlatChoice(parent, id_, GetPosition(), GetSize(), GetStyle());
    // Without a label the choice starts with no entry.
    if (!GetLabel().empty()) choice->AddChoice(name_, GetLabel(), bitmaps_);
    ApplyCommonSettings(choice);
    return choice;
  }
  if (kind_ != kKindBitmapButton) return nullptr;
  // The native button is given only the normal image; neither the label nor the images of the
  // other states are passed to its constructor.
  auto* button = new wxBitmapButton(parent, id_, bitmaps_.normal, GetPosition(), GetSize(), GetStyle(),
                                    wxDefaultValidator, "button");
  ApplyCommonSettings(button);
  return button;
}

bool GuiControlBitmapButton::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* flat = dynamic_cast<FlatButton*>(window);
  auto* choice = dynamic_cast<FlatChoice*>(window);
  if (flat || choice) {
    if (id == kPropReadOnly) {
      window->Enable(!TextToBool(text));
      return true;
    }
    // The image properties handled further down are for the native button only; for the flat
    // controls they go to GuiControl.
    if (id != kPropLabel) return GuiControl::SetProperty(window, id, text);
    // The qualified call for the choice goes straight to wxPanel, past any override in FlatChoice.
    if (flat)
      flat->SetLabel(text);
    else
      choice->wxPanel::SetLabel(text);
    return true;
  }
  auto* button = dynamic_cast<wxBitmapButton*>(window);
  if (!button) return GuiControl::SetProperty(window, id, text);
  // Both image properties change only the live button. The item's own set stays as loaded, so
  // GetBitmaps does not show the change.
  switch (id) {
    case kPropReadOnly:
      button->Enable(!TextToBool(text));
      return true;
    case kPropLoadFrom:
      button->SetBitmapLabel(ImageFromFile(text));
      return true;
    case kPropImageName:
      button->SetBitmapLabel(util::GetImage(text.ToStdWstring()));
      return true;
    default:
      return GuiControl::SetProperty(window, id, text);
  }
}

wxString GuiControlBitmapButton::GetProperty(wxWindow* window, int id, const wxString& defaultText) {
  auto* choice = dynamic_cast<FlatChoice*>(window);
  if (!choice || (id != kPropValue && id != kPropShownValue)) return GuiControl::GetProperty(window, id, defaultText);
  return id == kPropValue ? choice->GetValue() : ShownValue(defaultText, choice->GetValue());
}

}  // namespace gui
