/*
 * Builds one item type for three class names, with the kind telling them apart. The handler fills
 * the fields common to controls, then hands over the bitmap text. The item later makes the native
 * button itself, for the plain kind only, and applies property changes to the live window passed
 * in.
 */
#include "gui/loader/items/bitmap_button_item.h"

#include <wx/bmpbuttn.h>

#include "gui/loader/items/window_helpers.h"
#include "util/image_database.h"

#include "gui/loader/style_names.h"

namespace gui {

namespace {

const ClassKind kClasses[] = {
    {L"wxBitmapButton", kKindBitmapButton}, {L"FlatButton", kKindFlatButton}, {L"FlatChoice", kKindFlatChoice},
};

// The exact-fit and no-focus names share bit 0x1, so the stored style can't tell which was
// written; only the item's kind can.
const StyleName kStyles[] = {
    {L"wxBU_AUTODRAW", 0x4}, {L"wxBU_EXACTFIT", 0x1}, {L"wxBU_LEFT", 0x40},          {L"wxBU_RIGHT", 0x100},
    {L"wxBU_TOP", 0x80},     {L"wxBU_BOTTOM", 0x200}, {L"FLAT_BUTTON_NO_FOCUS", 0x1},
};

}  // namespace

GuiControlBitmapButtonHandler::GuiControlBitmapButtonHandler() { AddStyleNames(kStyles); }

void GuiControlBitmapButtonHandler::GetClassNames(wxArrayString& names) const { AppendClassNames(names, kClasses); }

GuiItem* GuiControlBitmapButtonHandler::CreateItem(const wxString& classText, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes&) {
  // A class text missing from the table still builds a plain bitmap button rather than being
  // refused.
  auto* item = new GuiControlBitmapButton(FindClassKind(kClasses, classText, kKindBitmapButton), name, parent);
  ReadCommon(item, properties);
  item->SetBitmaps(GetTextProperty(properties, "bitmap"));
  return item;
}

wxObject* GuiControlBitmapButton::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                               CustomControlFactory) {
  // The two flat kinds get no window here, so callers must expect null.
  if (kind_ != kKindBitmapButton) return nullptr;
  auto* button = new wxBitmapButton(parent, id_, bitmaps_.normal, GetPosition(), GetSize(), GetStyle(),
                                    wxDefaultValidator, "button");
  ApplyCommonSettings(button);
  return button;
}

bool GuiControlBitmapButton::SetProperty(wxWindow* window, int id, const wxString& text) {
  // A null window or one of another type fails the cast and goes to the base class.
  auto* button = dynamic_cast<wxBitmapButton*>(window);
  if (!button) return GuiControl::SetProperty(window, id, text);
  switch (id) {
    case kPropReadOnly:
      // The sense is inverted: read-only true disables the button.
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

}  // namespace gui
