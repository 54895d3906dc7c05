/*
 * Fills a set of button images from one name, emptying the set first so that no image of an
 * earlier name remains.
 */
#include "gui/draw/button_bitmaps.h"

#include <string>

#include <wx/image.h>

#include "util/data_files.h"
#include "util/image_database.h"

namespace gui {

void ButtonBitmaps::LoadImage(const wxString& imageName) {
  *this = ButtonBitmaps();
  if (imageName.empty()) return;
  const std::wstring name = imageName.ToStdWstring();
  if (util::HasImage(name)) {
    normal = util::GetImage(name);
    hover = normal;
    disabled = wxBitmap(normal.ConvertToImage().ConvertToGreyscale());
    return;
  }
  std::wstring path = name;
  util::ResolveSearchPath(path, L"image", 0);
  // The hover and disabled images stay empty here, and DrawFlatButton derives them from the normal
  // one.
  if (!path.empty()) normal = wxBitmap(wxString(path), wxBITMAP_TYPE_ANY);
}

}  // namespace gui
