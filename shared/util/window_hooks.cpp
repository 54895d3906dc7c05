#include <wx/colour.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "util/toolkit_hooks.h"

namespace util {

void UseWindowingToolkit() {
  SetToolkitHooks([] { wxSafeYield(nullptr, false); },
                  [](const std::wstring& message, const std::wstring& caption) {
                    wxMessageBox(message, caption, wxOK | wxICON_EXCLAMATION, nullptr);
                  });
  SetForegroundHook([](wxWindow* window, const wchar_t* colour) { window->SetForegroundColour(wxColour(colour)); });
}

}  // namespace util
