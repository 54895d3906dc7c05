/*
 * Describes and creates wxStaticBitmap controls. The handler resolves the "bitmap" text to an
 * image while the resource is read and stores it in the item, so CreateWindow only hands over a
 * bitmap that is already loaded. A live control gets a new image through SetProperty, where the
 * property id decides between the database and a file.
 */
#include "gui/items/static_bitmap_item.h"

#include <wx/statbmp.h>

#include "gui/items/window_helpers.h"

#include "util/data_files.h"
#include "util/image_database.h"

namespace gui {

namespace {

// An image of the database, else a file under the "image" search path; empty when neither.
wxBitmap ReadBitmap(const wxString& text) {
  if (text.empty()) return wxBitmap();
  const std::wstring name = text.ToStdWstring();
  if (util::HasImage(name)) return util::GetImage(name);
  return ImageFromFile(text);
}

}  // namespace

void GuiControlStaticBitmapHandler::GetClassNames(wxArrayString& names) const { names.push_back("wxStaticBitmap"); }

GuiItem* GuiControlStaticBitmapHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                   const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlStaticBitmap(name, parent);
  ReadCommon(item, properties);
  item->SetBitmap(ReadBitmap(GetTextProperty(properties, "bitmap")));
  return item;
}

wxObject* GuiControlStaticBitmap::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                               CustomControlFactory) {
  auto* image = new wxStaticBitmap(parent, id_, bitmap_, GetPosition(), GetSize(), GetStyle(), "staticBitmap");
  ApplyCommonSettings(image);
  // Runs after ApplyCommonSettings, so the item's own tooltip, or the lack of one, has the last
  // word.
  if (GetToolTip().empty()) {
    image->UnsetToolTip();
  } else {
    image->SetToolTip(GetToolTip());
  }
  return image;
}

bool GuiControlStaticBitmap::SetProperty(wxWindow* window, int id, const wxString& text) {
  auto* image = dynamic_cast<wxStaticBitmap*>(window);
  if (!image) return GuiControl::SetProperty(window, id, text);
  switch (id) {
    case kPropValue:
    case kPropImageName:
    case kPropShownValue:
      // Looks in the database only. Unlike ReadBitmap there is no fall back to a file, which has
      // the separate id kPropLoadFrom.
      image->SetBitmap(util::GetImage(text.ToStdWstring()));
      return true;
    case kPropLoadFrom:
      image->SetBitmap(ImageFromFile(text));
      return true;
    default:
      return GuiControl::SetProperty(window, id, text);
  }
}

}  // namespace gui
