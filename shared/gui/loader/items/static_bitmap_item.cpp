/*
 * Turns a "wxStaticBitmap" resource node into an item, resolving the "bitmap" text to an image
 * while the node is read.
 */
#include "gui/loader/items/static_bitmap_item.h"

#include "util/data_files.h"
#include "util/image_database.h"

namespace gui {

namespace {

// An image of the database, else a file under the "image" search path; empty when neither.
wxBitmap ReadBitmap(const wxString& text) {
  if (text.empty()) return wxBitmap();
  const std::wstring name = text.ToStdWstring();
  // The database is asked first, so its image hides a file of the same name.
  if (util::HasImage(name)) return util::GetImage(name);
  const std::wstring path = util::FindInSearchPath(name, L"image");
  // wxBITMAP_TYPE_ANY leaves it to wxWidgets to detect the file's format, so the name need not
  // tell it.
  return path.empty() ? wxBitmap() : wxBitmap(wxString(path), wxBITMAP_TYPE_ANY);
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

}  // namespace gui
