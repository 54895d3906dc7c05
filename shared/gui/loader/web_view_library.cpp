#include "gui/loader/web_view_library.h"

#include <dlfcn.h>

#include <wx/window.h>

namespace gui {

const WebViewLibrary& LoadWebViewLibrary() {
  static const WebViewLibrary* library = [] {
    auto* loaded = new WebViewLibrary;
    // Global, so that the library's run-time type information is the one every module sees.
    void* handle = ::dlopen(VOSTREL_WX_WEBVIEW_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) return loaded;
    // Looked up in the global scope: a program linked with the library holds its own (copied)
    // event type variables, which the library's start-up filled in.
    const auto* navigating = static_cast<const wxEventType*>(::dlsym(RTLD_DEFAULT, "wxEVT_WEBVIEW_NAVIGATING"));
    const auto* done = static_cast<const wxEventType*>(::dlsym(RTLD_DEFAULT, "wxEVT_WEBVIEW_LOADED"));
    void* create = ::dlsym(RTLD_DEFAULT, "_ZN9wxWebView3NewEP8wxWindowiRK8wxStringRK7wxPointRK6wxSizeS4_lS4_");
    const auto* backend = static_cast<const char*>(::dlsym(RTLD_DEFAULT, "wxWebViewBackendDefault"));
    if (!navigating || !done || !create || !backend) return loaded;
    loaded->backend = wxString::FromUTF8(backend);
    loaded->navigating = *navigating;
    loaded->loaded = *done;
    loaded->create = reinterpret_cast<decltype(loaded->create)>(create);
    return loaded;
  }();
  return *library;
}

bool IsWebView(const wxWindow* window) {
  for (const wxClassInfo* info = window ? window->GetClassInfo() : nullptr; info; info = info->GetBaseClass1()) {
    if (wxString(info->GetClassName()) == "wxWebView") return true;
  }
  return false;
}

}  // namespace gui
