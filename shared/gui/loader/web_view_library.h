// wxWidgets' web view library brings WebKit and about a hundred libraries with it. It is loaded
// when the first web item makes its window, so windows without one start without it.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWebView;
class wxWindow;

namespace gui {

struct WebViewLibrary {
  // wxWebView::New(parent, id, url, position, size, backend, style, name); null when the library
  // cannot be loaded.
  wxWebView* (*create)(wxWindow*, wxWindowID, const wxString&, const wxPoint&, const wxSize&, const wxString&, long,
                       const wxString&) = nullptr;
  // The name of the default back end (wxWebViewBackendDefault).
  wxString backend;
  wxEventType loaded = wxEVT_NULL;
  wxEventType navigating = wxEVT_NULL;
};

// Loads the library on the first call.
const WebViewLibrary& LoadWebViewLibrary();
// Whether the window is a web view (by its class information, which needs no library).
bool IsWebView(const wxWindow* window);

}  // namespace gui
