/*
 * Shows a web page inside a form, reaching the web view through the function that
 * LoadWebViewLibrary supplies instead of constructing it directly. Writing the value navigates the
 * window; reading it is left to GuiControl.
 */
#include "gui/items/web_browse_item.h"

#include <wx/webview.h>

#include "gui/loader/web_view_library.h"

namespace gui {

void GuiControlWebBrowseHandler::GetClassNames(wxArrayString& names) const { names.push_back("WebBrowse"); }

GuiItem* GuiControlWebBrowseHandler::CreateItem(const wxString&, const wxString& name, GuiItem* parent,
                                                const PropertyMap& properties, const ChildNodes&) {
  auto* item = new GuiControlWebBrowse(name, parent);
  ReadCommon(item, properties);
  return item;
}

wxObject* GuiControlWebBrowse::CreateWindow(wxWindow* parent, wxSizer*, wxObject*, OwningForm*,
                                            CustomControlFactory) {
  // The item's style is not used; a build without a web back end makes no window.
  const WebViewLibrary& library = LoadWebViewLibrary();
  if (!library.create) return nullptr;
  wxWebView* view =
      library.create(parent, id_, "about:blank", GetPosition(), GetSize(), library.backend, 0, "wxWebView");
  ApplyCommonSettings(view);
  return view;
}

bool GuiControlWebBrowse::SetProperty(wxWindow* window, int id, const wxString& text) {
  // IsWebView has to be asked first, because the static_cast below does no check of its own.
  if (!IsWebView(window) || (id != kPropValue && id != kPropShownValue)) {
    return GuiControl::SetProperty(window, id, text);
  }
  static_cast<wxWebView*>(window)->LoadURL(text);
  // True means the load was requested; LoadURL does not wait for the page.
  return true;
}

}  // namespace gui
