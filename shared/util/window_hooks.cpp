/*
 * Installs wxWidgets implementations behind the toolkit hooks: yielding, message boxes, text
 * colour and PNG encoding of named images.
 */
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "util/image_database.h"
#include "util/toolkit_hooks.h"

namespace util {

namespace {

bool ImagePngBytes(const std::wstring& name, std::string& png) {
  const wxBitmap& bitmap = GetImage(name);
  if (!bitmap.IsOk()) return false;
  // wxImage owns an added handler, and the lookup keeps later calls from adding another.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryOutputStream out;
  if (!bitmap.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG)) return false;
  // CopyTo fills only existing storage, so the string is sized first.
  png.resize(out.GetSize());
  out.CopyTo(png.data(), png.size());
  return true;
}

}  // namespace

void UseWindowingToolkit() {
  // wxSafeYield disables the other windows while events run, so user input there cannot re-enter
  // the caller.
  SetToolkitHooks([] { wxSafeYield(GetYieldSparedWindow(), false); },
                  [](const std::wstring& message, const std::wstring& caption) {
                    wxMessageBox(message, caption, wxOK | wxICON_EXCLAMATION, nullptr);
                  });
  SetForegroundHook([](wxWindow* window, const wchar_t* colour) { window->SetForegroundColour(wxColour(colour)); });
  SetImagePngHook(&ImagePngBytes);
}

}  // namespace util
