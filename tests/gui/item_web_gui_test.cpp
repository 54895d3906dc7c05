// The web browser item on a local page.
#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include "item_window_fixture.h"

namespace {

using WebItems = ItemWindowTest;

TEST_F(WebItems, APageSetThroughTheValueIsLoaded) {
  const wxString page = WriteFile("page.html", "<html><head><title>Local</title></head><body>hi</body></html>");
  ASSERT_NE(Make("<object class=\"WebBrowse\" name=\"BROWSER\"><style>wxALL</style><size>300,200</size></object>"),
            nullptr);
  auto* view = Window<wxWebView>("BROWSER");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetName(), "BROWSER");
  EXPECT_EQ(view->GetWindowStyleFlag() & wxALL, 0);
  wxString loaded;
  wxEventLoop loop;
  // The view starts on "about:blank"; that load may end after the page is asked for.
  view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent& event) {
    if (event.GetURL() == "about:blank") return;
    loaded = event.GetURL();
    loop.Exit();
  });
  wxTimer timeout;
  timeout.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
  timeout.StartOnce(20000);
  const wxString url = wxFileName::FileNameToURL(wxFileName(page));
  EXPECT_TRUE(Item("BROWSER")->SetProperty(view, gui::kPropValue, url));
  loop.Run();
  EXPECT_EQ(loaded, url);
}

}  // namespace
