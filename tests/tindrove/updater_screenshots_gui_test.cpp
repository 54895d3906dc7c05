// What the updater's windows really show: each window is shown on the test display, its pixels
// are copied out of the screen (a client DC blitted into a memory DC) and written as a PNG into
// the build tree, then measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gui/controls/progress_dialog.h"
#include "window/installed_list.h"
#include "updater_windows_fixture.h"
#include "util/data_files.h"
#include "util/debug_output.h"

extern char** environ;

namespace {

using namespace updatertest;

// The window's client area as the screen shows it, saved under the name.
wxImage Capture(wxWindow* window, const std::string& name) {
  window->Raise();
  return CaptureClientArea(window, name);
}

wxColour At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

size_t Colours(const wxImage& image) {
  std::set<unsigned> colours;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      colours.insert(image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y));
  return colours.size();
}

// Pixels clearly darker than the background inside the rectangle: drawn text.
int DarkPixels(const wxImage& image, const wxRect& area) {
  int dark = 0;
  for (int y = area.y; y <= area.GetBottom(); ++y)
    for (int x = area.x; x <= area.GetRight(); ++x)
      dark += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 110;
  return dark;
}

// What the screen shows of a window right now, without letting anything be drawn first.
wxImage Grab(wxWindow* window, const wxRect& area) {
  wxBitmap bitmap(area.width, area.height, 24);
  {
    wxClientDC screen(window);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
  }
  return bitmap.ConvertToImage();
}

void Save(const wxImage& image, const std::string& name) {
  fs::create_directories(VOSTREL_SCREENSHOT_DIR);
  image.SaveFile(wxString(VOSTREL_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// The share of a gauge's width drawn in a coloured fill, read along its middle row; a disabled
// gauge's fill is grey, an empty one has none.
double GaugeFill(const wxImage& image, const wxRect& gauge) {
  int filled = 0;
  const int y = gauge.y + gauge.height / 2;
  for (int x = gauge.x; x <= gauge.GetRight(); ++x) {
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    filled += std::max({r, g, b}) - std::min({r, g, b}) > 60;
  }
  return static_cast<double>(filled) / gauge.width;
}

// The leftmost column inside the area holding a dark pixel, relative to the area; -1 for none.
int FirstDarkColumn(const wxImage& image, const wxRect& area) {
  for (int x = area.x; x <= area.GetRight(); ++x)
    if (DarkPixels(image, wxRect(x, area.y, 1, area.height)) > 0) return x - area.x;
  return -1;
}

// The image as the data file holds it, flattened onto nothing (the side images are opaque).
wxImage StoredImage(const std::wstring& name) {
  // The stream belongs to the data file.
  wxInputStream* stream = util::OpenDataFileEntry(name + L".png", L"image", true);
  wxImage image;
  if (stream) image.LoadFile(*stream, wxBITMAP_TYPE_PNG);
  return image;
}

// The side bitmap's pixels appear on screen where the control stands.
void ExpectSideImage(wxWindow* window, const wxImage& shot, const wxString& name, const std::wstring& image) {
  auto* side = dynamic_cast<wxStaticBitmap*>(window->FindWindow(name));
  ASSERT_NE(side, nullptr);
  const wxImage stored = StoredImage(image);
  ASSERT_TRUE(stored.IsOk());
  const wxPoint at = window->ScreenToClient(side->GetScreenPosition());
  const wxSize size = side->GetSize();
  EXPECT_EQ(size, stored.GetSize());
  const wxPoint origin = at;
  int same = 0, samples = 0;
  for (int y = 5; y < stored.GetHeight() - 5; y += 23) {
    for (int x = 3; x < stored.GetWidth() - 3; x += 11) {
      const int sx = origin.x + x, sy = origin.y + y;
      if (sx < 0 || sy < 0 || sx >= shot.GetWidth() || sy >= shot.GetHeight()) continue;
      ++samples;
      same += At(shot, sx, sy) == At(stored, x, y);
    }
  }
  EXPECT_GT(samples, 100);
  EXPECT_EQ(same, samples) << "the side image is not on screen as stored";
}

class UpdaterScreenshots : public UpdaterWindows {};

TEST_F(UpdaterScreenshots, TheMainWindowShowsItsListSideImageAndControls) {
  testsupport::ScopedEnv scrollbars("GTK_OVERLAY_SCROLLING", "0");
  UpdateForm* form = ShowMain();
  ASSERT_TRUE(form_);
  wxWindow* window = form->GetWindow();
  const wxImage shot = Capture(window, "main-window");
  EXPECT_EQ(shot.GetSize(), window->GetClientSize());
  EXPECT_GE(shot.GetWidth(), 800);
  EXPECT_GE(shot.GetHeight(), 500);
  EXPECT_GT(Colours(shot), 300u);
  ExpectSideImage(window, shot, "BMP_SIDEBAR", L"sidebar_full");

  // The rows: grey for the common module and the data item, text in every row.
  auto* list = form->GetControl<gui::SuperList>("LST_UPDATES");
  gui::SuperListBox* body = list->GetListBox();
  const wxPoint origin = window->ScreenToClient(body->GetScreenPosition());
  const int height = body->GetRowHeight();
  const std::vector<int> widths = body->GetColumnWidths();
  ASSERT_EQ(widths.size(), 5u);
  const int updateColumn = origin.x + body->GetGutterWidth() + widths[0] + widths[1];
  // Beside the tick box, inside the first cell: the grey rows' cells share one colour, clearly
  // darker and less blue than the other rows' cells. The selected row has the selection's colour.
  std::vector<wxColour> cells;
  for (int row = 0; row < 5; ++row) {
    const int top = origin.y + row * height;
    cells.push_back(At(shot, origin.x + body->GetGutterWidth() + 3, top + height / 2));
    EXPECT_GT(DarkPixels(shot, wxRect(updateColumn + 2, top + 2, widths[2] - 4, height - 4)), 15)
        << "no text in row " << row;
  }
  auto sum = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue(); };
  for (int row = 0; row < 5; ++row) {
    for (int other = 0; other < 5; ++other) {
      if (body->IsSelected(row) || body->IsSelected(other)) continue;
      if (Grey(row) == Grey(other)) {
        EXPECT_EQ(cells[row], cells[other]) << row << " " << other;
      } else if (Grey(row)) {
        EXPECT_LT(sum(cells[row]) + 30, sum(cells[other])) << row << " " << other;
        EXPECT_LE(std::abs(cells[row].Blue() - cells[row].Red()), 10) << row;
      }
    }
  }
  // The cell styling mixes a matching style's brush with the cell's own colour: the grey rows'
  // tick cells are the mean of "LIGHT GREY" (211, 211, 211) and the tint of editable cells
  // (240, 245, 255), and the other tick cells show the tint alone.
  EXPECT_EQ(wxColour("LIGHT GREY"), wxColour(211, 211, 211));
  for (int row = 0; row < 5; ++row) {
    if (body->IsSelected(row)) continue;
    EXPECT_EQ(cells[row], Grey(row) ? wxColour(225, 228, 233) : wxColour(240, 245, 255)) << "row " << row;
  }
  // Texts outside the list: the status line and the buttons.
  for (const char* name : {"LBL_STATUS", "BTN_CHECK", "BTN_INSTALL", "BTN_EXIT"}) {
    wxWindow* control = form->FindWindowByName(name);
    const wxRect area(window->ScreenToClient(control->GetScreenPosition()), control->GetSize());
    EXPECT_GT(DarkPixels(shot, area), 15) << name;
  }
}

TEST_F(UpdaterScreenshots, TheInstalledWindowShowsEachApplication) {
  auto* installed = new InstalledList(nullptr, GetInstalledApps(L""));
  wxWeakRef<InstalledList> alive(installed);
  ASSERT_TRUE(installed->Show());
  wxWindow* window = installed->GetWindow();
  const wxImage shot = Capture(window, "installed-window");
  EXPECT_EQ(shot.GetSize(), window->GetClientSize());
  EXPECT_GE(shot.GetWidth(), 600);
  EXPECT_GT(Colours(shot), 300u);
  ExpectSideImage(window, shot, "BMP_SIDEBAR", L"sidebar");
  // The application names, versions and folders.
  int texts = 0;
  for (wxWindow* child : installed->FindWindowById(installed->GetControlId("SCROLL_APPS"))->GetChildren()) {
    auto* text = dynamic_cast<wxStaticText*>(child);
    if (!text) continue;
    ++texts;
    const wxRect area(window->ScreenToClient(text->GetScreenPosition()), text->GetSize());
    EXPECT_GT(DarkPixels(shot, area), 15) << text->GetLabel();
  }
  EXPECT_EQ(texts, 6);
  installed->Close(0);
}

// The automatic mode's dialog as its run drives it: the status function reports from a worker
// thread and the main thread does nothing but yield (util::SafeYield) while it waits.
TEST_F(UpdaterScreenshots, TheAutomaticModesDialogStaysLiveAndShowsTheWholeMessage) {
  auto dialog = std::make_unique<gui::ProgressDialog>(nullptr, "Vostrel Update", "Performing updates", 101, 0);
  int paints = 0;
  dialog->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    ++paints;
    event.Skip();
  });
  SetProgressWindow(dialog.get());
  const std::wstring message =
      L"Waiting for Vostrel Ledger & Co to close.\n\nPlease exit Vostrel Ledger and click OK.";
  std::thread([&] { ReportStatus(message, 99, false); }).join();
  auto* label = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("staticText", dialog.get()));
  auto* gauge = dynamic_cast<wxGauge*>(wxWindow::FindWindowByName("gauge", dialog.get()));
  ASSERT_TRUE(label && gauge);
  // Each time the dialog has been drawn, until the screen shows the gauge filled (a disabled
  // dialog's never is).
  wxImage shot;
  int grabbed = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    util::SafeYield();
    if (paints == grabbed) continue;
    grabbed = paints;
    shot = Grab(dialog.get(), wxRect(wxPoint(0, 0), dialog->GetClientSize()));
    if (GaugeFill(shot, gauge->GetRect()) > 0.9) break;
  }
  ASSERT_TRUE(shot.IsOk());
  const wxRect gaugeArea = gauge->GetRect();
  Save(shot, "automatic-mode-dialog");
  SetProgressWindow(nullptr);

  EXPECT_TRUE(dialog->IsEnabled());
  EXPECT_NEAR(GaugeFill(shot, gaugeArea), 99.0 / 101, 0.04) << "the gauge is not drawn filled";
  // Every line of the message lies inside the dialog and is drawn in the text colour, not grey.
  const wxRect text = label->GetRect();
  ASSERT_LE(text.GetBottom(), shot.GetHeight() - 1) << "the message is cut off";
  const int line = text.height / 3;
  ASSERT_GE(line, 10) << "the message does not have its three lines";
  EXPECT_GT(DarkPixels(shot, wxRect(text.x, text.y, text.width, line)), 15) << "the first line";
  EXPECT_EQ(DarkPixels(shot, wxRect(text.x, text.y + line + 2, text.width, line - 4)), 0) << "the blank line";
  EXPECT_GT(DarkPixels(shot, wxRect(text.x, text.y + 2 * line, text.width, line)), 15) << "the last line";
  EXPECT_GT(gaugeArea.y, text.GetBottom());
}

// The list shows no scroll indication while everything fits: neither empty nor with its rows.
TEST_F(UpdaterScreenshots, AListThatFitsShowsNoScrollShade) {
  for (const bool empty : {true, false}) {
    if (empty) server_.SetCheckReply(testsupport::Reply::Ok("<update><names>" + std::string(kNames) + "</names></update>"));
    else Offer();
    UpdateForm* form = ShowMain();
    ASSERT_TRUE(form_);
    wxWindow* window = form->GetWindow();
    const wxImage shot = Capture(window, empty ? "main-window-empty" : "main-window-listed");
    gui::SuperListBox* body = form->GetControl<gui::SuperList>("LST_UPDATES")->GetListBox();
    const wxPoint origin = window->ScreenToClient(body->GetScreenPosition());
    const wxSize size = body->GetClientSize();
    // Below the rows, across the whole width: one colour, the list's background.
    const int rows = empty ? 0 : 5;
    const int top = origin.y + body->GetRowTop(rows) + 3;
    ASSERT_LT(top + 10, origin.y + size.y);
    const wxColour background = At(shot, origin.x + size.x / 2, top);
    int shaded = 0;
    // Above the rounded corner of the frame.
    for (int y = top; y < origin.y + size.y - 6; y += 3)
      for (int x = origin.x + size.x / 2; x < origin.x + size.x; ++x) shaded += At(shot, x, y) != background;
    EXPECT_EQ(shaded, 0) << (empty ? "empty" : "listed");
    window->Destroy();
    Flush();
  }
}

// The details' text stands as far from the box's left border as a one-line text box's does.
TEST_F(UpdaterScreenshots, TheDetailsKeepATextBoxsPadding) {
  UpdateForm* form = ShowMain();
  ASSERT_TRUE(form_);
  wxWindow* window = form->GetWindow();
  auto* details = form->GetControl<wxTextCtrl>("TXT_DETAILS");
  ASSERT_NE(details, nullptr);
  // A one-line box with the same text, laid over the side image.
  auto* box = new wxTextCtrl(window, wxID_ANY, details->GetValue(), wxPoint(0, 0), wxSize(140, -1));
  const wxImage shot = Capture(window, "main-window-details");
  auto offset = [&](wxWindow* control) {
    const wxRect area(window->ScreenToClient(control->GetScreenPosition()), control->GetSize());
    // Right of the border's first pixels, in the text's rows.
    return FirstDarkColumn(shot, wxRect(area.x + 3, area.y + 3, area.width / 2, std::min(area.height, 24) - 6)) + 3;
  };
  const int boxText = offset(box);
  const int detailsText = offset(details);
  ASSERT_GT(boxText, 3);
  EXPECT_NEAR(detailsText, boxText, 3) << "the details' text is " << detailsText << " px from the border";
}

// An install folder wider than the panel ends in an ellipsis inside the panel and shows whole as
// the tooltip; the panel does not scroll sideways.
TEST_F(UpdaterScreenshots, ALongFolderEndsInsideThePanelAndShowsWholeAsTooltip) {
  const std::string deep = "Vostrel Applications Shared By Every Account On This Computer/Accounting Programs/"
                           "Ledger Edition For Small Offices";
  const std::string folder = AddProgram(deep, "ledger", "1.0.0.0");
  InstalledApp app;
  app.name = L"ledger";
  app.version = L"1.000.0.0000";
  app.install_path = platform::FromUtf8(folder);
  auto* installed = new InstalledList(nullptr, {app});
  ASSERT_TRUE(installed->Show());
  wxWindow* window = installed->GetWindow();
  auto* panel = dynamic_cast<wxScrolledWindow*>(installed->FindWindowById(installed->GetControlId("SCROLL_APPS")));
  ASSERT_NE(panel, nullptr);
  const wxImage shot = Capture(window, "installed-window-long-folder");
  wxStaticText* shown = nullptr;
  for (wxWindow* child : panel->GetChildren()) {
    auto* text = dynamic_cast<wxStaticText*>(child);
    if (text && text->GetLabelText() == wxString(folder)) shown = text;
  }
  ASSERT_NE(shown, nullptr);
  const wxPoint panelAt = window->ScreenToClient(panel->GetScreenPosition());
  const wxRect area(window->ScreenToClient(shown->GetScreenPosition()), shown->GetSize());
  EXPECT_LE(area.GetRight(), panelAt.x + panel->GetClientSize().x - 1);
  EXPECT_LE(panel->GetVirtualSize().x, panel->GetClientSize().x) << "the panel is wider than it shows";
  ASSERT_NE(shown->GetToolTip(), nullptr);
  EXPECT_EQ(shown->GetToolTip()->GetTip(), wxString(folder));
  // On screen the text stays inside its label, which the panel holds whole (the ellipsis cuts it).
  const int right = panelAt.x + panel->GetClientSize().x - 1;
  if (right > area.GetRight() + 1) {
    EXPECT_EQ(DarkPixels(shot, wxRect(area.GetRight() + 1, area.y, right - area.GetRight() - 1, area.height)), 0)
        << "the folder runs past its label";
  }
  EXPECT_GT(DarkPixels(shot, wxRect(area.x, area.y, area.width / 2, area.height)), 15);
  installed->Close(0);
}

// Two long folders that differ only at their end are cut in the middle: each shows its start and
// its own last folders, so they do not look the same; the tooltips keep the whole paths.
TEST_F(UpdaterScreenshots, TwoLongFoldersAreCutInTheMiddleAndLookApart) {
  const std::string deep = "Vostrel Applications Shared By Every Account On This Computer/Accounting Programs/m1";
  std::vector<InstalledApp> apps;
  for (const char* name : {"app1", "app2"}) {
    InstalledApp app;
    app.name = platform::FromUtf8(name);
    app.version = L"1.000.0.0000";
    app.install_path = platform::FromUtf8(AddProgram(deep + "/" + name, name, "1.0.0.0"));
    apps.push_back(app);
  }
  auto* installed = new InstalledList(nullptr, apps);
  ASSERT_TRUE(installed->Show());
  wxWindow* window = installed->GetWindow();
  auto* panel = dynamic_cast<wxScrolledWindow*>(installed->FindWindowById(installed->GetControlId("SCROLL_APPS")));
  ASSERT_NE(panel, nullptr);
  const wxImage shot = Capture(window, "installed-window-two-long-folders");
  std::vector<wxRect> areas;
  for (const InstalledApp& app : apps) {
    wxStaticText* shown = nullptr;
    for (wxWindow* child : panel->GetChildren()) {
      auto* text = dynamic_cast<wxStaticText*>(child);
      if (text && text->GetLabelText() == wxString(app.install_path)) shown = text;
    }
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetToolTip(), nullptr);
    EXPECT_EQ(shown->GetToolTip()->GetTip(), wxString(app.install_path));
    const wxRect area(window->ScreenToClient(shown->GetScreenPosition()), shown->GetSize());
    const int right = window->ScreenToClient(panel->GetScreenPosition()).x + panel->GetClientSize().x - 1;
    EXPECT_LE(area.GetRight(), right) << "the folder runs past the panel";
    areas.push_back(area);
  }
  ASSERT_EQ(areas[0].GetSize(), areas[1].GetSize());
  // Both start as their folders start, and end in their own names: the last quarter of each
  // holds text, and the two differ there.
  const wxRect start(0, 0, areas[0].width / 4, areas[0].height);
  const wxRect end(areas[0].width * 3 / 4, 0, areas[0].width - areas[0].width * 3 / 4, areas[0].height);
  const wxImage first = shot.GetSubImage(areas[0]), second = shot.GetSubImage(areas[1]);
  for (const wxImage* image : {&first, &second}) {
    EXPECT_GT(DarkPixels(*image, start), 15) << "the start of the folder does not show";
    EXPECT_GT(DarkPixels(*image, end), 15) << "the end of the folder does not show";
  }
  int differing = 0;
  for (int y = 0; y < first.GetHeight(); ++y)
    for (int x = 0; x < first.GetWidth(); ++x)
      differing += At(first, x, y) != At(second, x, y);
  EXPECT_GT(differing, 10) << "the two folders look the same";
  installed->Close(0);
}

// The main window under larger desktop text. It runs in a program of its own, started by the test
// below with the settings to try: GTK reads its font setting and GDK_SCALE once, at its start.
TEST_F(UpdaterScreenshots, LargeTextWindow) {
  const char* name = std::getenv("VOSTREL_LARGE_TEXT");
  if (!name) GTEST_SKIP() << "runs inside TheMainWindowCutsNothingUnderLargeText";
  testsupport::ScopedEnv scrollbars("GTK_OVERLAY_SCROLLING", "0");
  UpdateForm* form = ShowMain();
  ASSERT_TRUE(form_);
  wxWindow* window = form->GetWindow();
  const wxImage shot = Capture(window, std::string("main-window-") + name);
  auto* list = form->GetControl<gui::SuperList>("LST_UPDATES");
  gui::SuperListBox* body = list->GetListBox();
  const auto lineHeight = [](wxWindow* on, const wxFont& font) {
    wxClientDC dc(on);
    dc.SetFont(font);
    return dc.GetTextExtent("Algy").y;
  };
  // The header is as tall as its bold titles, the rows as their text.
  wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  EXPECT_GE(list->GetHeaderHeight(), lineHeight(list, bold) + 5) << "the header cuts its titles";
  EXPECT_GE(body->GetRowHeight(), lineHeight(body, list->GetFont()) + 4) << "the rows cut their text";
  // The side panel reaches from the window's top to its bottom: no light strip below the image.
  auto* side = dynamic_cast<wxStaticBitmap*>(window->FindWindow("BMP_SIDEBAR"));
  ASSERT_NE(side, nullptr);
  const int x = window->ScreenToClient(side->GetScreenPosition()).x + 20;
  int light = 0;
  for (int y = 0; y < shot.GetHeight(); ++y) {
    const wxColour c = At(shot, x, y);
    light += c.Red() + c.Green() + c.Blue() > 3 * 160;
  }
  EXPECT_EQ(light, 0) << "rows of a light strip beside the side image, of " << shot.GetHeight();
  // The buttons still show their labels.
  for (const char* control : {"BTN_CHECK", "BTN_INSTALL", "BTN_EXIT"}) {
    wxWindow* button = form->FindWindowByName(control);
    const wxRect area(window->ScreenToClient(button->GetScreenPosition()), button->GetSize());
    EXPECT_GT(DarkPixels(shot, area), 15) << control;
    // Wide enough for what it holds (Install also the shield of a protected update): nothing is
    // drawn over its label.
    EXPECT_GE(button->GetSize().x, button->GetBestSize().x) << control << " is narrower than its image and label";
  }

  // A check the server fails (a click on Check): the status line shows the whole reason, wrapped
  // inside the window.
  server_.SetFailure(testsupport::Reply::Status(500));
  wxWindow* check = form->FindWindowByName("BTN_CHECK");
  wxUIActionSimulator sim;
  sim.MouseMove(check->ClientToScreen(wxPoint(check->GetClientSize().x / 2, check->GetClientSize().y / 2)));
  sim.MouseClick();
  ASSERT_TRUE(YieldUntil([&] { return form->GetValue("LBL_STATUS").StartsWith("Error retrieving updates: "); }, 10));
  const wxImage failed = Capture(window, std::string("main-window-") + name + "-failed-check");
  auto* status = form->GetControl<wxStaticText>("LBL_STATUS");
  wxString shown = status->GetLabel();
  const wxString lines = shown;
  shown.Replace("\n", " ");
  wxString whole = "Error retrieving updates: " + wxString(engine_->last_error).Trim();
  whole.Replace("\n", " ");
  EXPECT_EQ(shown, whole) << "the status lost words";
  const wxRect area(window->ScreenToClient(status->GetScreenPosition()), status->GetSize());
  EXPECT_LE(area.GetRight(), window->GetClientSize().x - 1) << "the status line runs past the window's edge";
  EXPECT_LE(area.GetBottom(), window->GetClientSize().y - 1) << "the status line runs past the window's bottom";
  wxClientDC dc(status);
  dc.SetFont(status->GetFont());
  int height = 0;
  for (const wxString& line : wxSplit(lines, '\n', '\0')) {
    const wxSize extent = dc.GetTextExtent(line);
    EXPECT_LE(extent.x, area.width) << "cut: \"" << line << "\"";
    height += extent.y;
  }
  EXPECT_GE(area.height, height) << "the status line is lower than its lines";
  // The last line is drawn: its text shows in the status line's bottom line.
  const int lastLine = dc.GetTextExtent("Algy").y;
  const wxRect bottomLine =
      wxRect(area.x, area.GetBottom() - lastLine + 1, area.width, lastLine).Intersect(wxRect(failed.GetSize()));
  EXPECT_GT(DarkPixels(failed, bottomLine), 15);
}

// A check that fails says why on the status line, whatever failed: the server's status, a
// redirection to another host (not followed), a server that is not there, a reply that is not an
// update list. The line shows the reason below its first line; the rows and Install stay.
TEST_F(UpdaterScreenshots, AFailedCheckSaysWhyOnTheStatusLine) {
  testsupport::ScopedEnv scrollbars("GTK_OVERLAY_SCROLLING", "0");
  UpdateForm* form = ShowMain();
  ASSERT_TRUE(form_);
  wxWindow* window = form->GetWindow();
  const int rows = form->GetSource()->GetRowCount();
  ASSERT_GT(rows, 0);
  // A server that was there and is gone: its port refuses the connection.
  std::string goneUrl, gonePort;
  {
    testsupport::UpdateServer gone;
    goneUrl = gone.Url();
    gonePort = std::to_string(gone.Port());
  }
  const std::wstring serverUrl = engine_->server_url;
  const std::wstring problem = L"Error retrieving updates: Problem checking for updates!\n";
  const struct {
    const char* what;
    std::optional<testsupport::Reply> failure;
    std::string url;        // another server's, when not empty
    std::wstring status;    // the status line, or its start with `prefix`
    bool prefix;
  } cases[] = {
      {"500", testsupport::Reply::Status(500), "", problem + L"the server answered with status 500", false},
      {"404", testsupport::Reply::Status(404, "<html>Not Found</html>"), "",
       problem + L"the server answered with status 404", false},
      {"307 to another host", testsupport::Reply::Redirect("https://elsewhere.invalid/update.php", 307), "",
       problem + L"the server answered with status 307, a redirection to https://elsewhere.invalid/update.php, which "
                 L"is not followed",
       false},
      {"refused", std::nullopt, goneUrl, problem + L"Failed to connect to 127.0.0.1 port " + platform::FromUtf8(gonePort),
       true},
      {"not XML", testsupport::Reply::Ok("<html>Service Unavailable"), "",
       L"Error retrieving updates: Bad response from update server: the reply is not readable XML", false},
  };
  wxWindow* check = form->FindWindowByName("BTN_CHECK");
  auto* status = form->GetControl<wxStaticText>("LBL_STATUS");
  wxUIActionSimulator sim;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.SetFailure(c.failure);
    engine_->server_url = c.url.empty() ? serverUrl : platform::FromUtf8(c.url);
    form->SetPropertyString("LBL_STATUS", gui::kPropLabel, "Updates available");
    sim.MouseMove(check->ClientToScreen(wxPoint(check->GetClientSize().x / 2, check->GetClientSize().y / 2)));
    sim.MouseClick();
    ASSERT_TRUE(YieldUntil([&] { return form->GetValue("LBL_STATUS").StartsWith("Error retrieving updates: "); }, 30));
    // The line wraps to its column: its words, whatever the breaks.
    wxString shown = form->GetValue("LBL_STATUS"), expected = c.status;
    shown.Replace("\n", " ");
    expected.Replace("\n", " ");
    if (c.prefix) {
      EXPECT_TRUE(shown.StartsWith(expected)) << shown;
    } else {
      EXPECT_EQ(shown, expected);
    }
    EXPECT_EQ(form->GetSource()->GetRowCount(), rows);
    EXPECT_TRUE(form->IsEnabled("BTN_INSTALL"));
    // What the screen shows: the status line inside the window, its last line (the reason) drawn.
    std::string file = std::string("updater-failed-check-") + c.what;
    std::replace(file.begin(), file.end(), ' ', '-');
    const wxImage shot = Capture(window, file);
    const wxRect area(window->ScreenToClient(status->GetScreenPosition()), status->GetSize());
    EXPECT_LE(area.GetRight(), window->GetClientSize().x - 1) << "the status line runs past the window's edge";
    EXPECT_LE(area.GetBottom(), window->GetClientSize().y - 1) << "the status line runs past the window's bottom";
    wxClientDC dc(status);
    dc.SetFont(status->GetFont());
    const int line = dc.GetTextExtent("Algy").y;
    EXPECT_GE(area.height, line * static_cast<int>(wxSplit(status->GetLabel(), '\n', '\0').size()))
        << "the status line is lower than its lines";
    const wxRect bottomLine =
        wxRect(area.x, area.GetBottom() - line + 1, area.width, line).Intersect(wxRect(shot.GetSize()));
    EXPECT_GT(DarkPixels(shot, bottomLine), 15) << "the reason is not drawn";
  }
  server_.SetFailure(std::nullopt);
  engine_->server_url = serverUrl;
}

// Larger desktop text (GTK's "gtk-font-name" at 1.25 times the default and larger, and GDK_SCALE=2)
// cuts no title, no row and leaves no strip beside the side image.
TEST_F(UpdaterScreenshots, TheMainWindowCutsNothingUnderLargeText) {
  if (std::getenv("VOSTREL_LARGE_TEXT")) GTEST_SKIP() << "the program started by this test";
  const struct {
    const char* name;
    const char* font;   // gtk-font-name, or none for the default
    const char* scale;  // GDK_SCALE
  } settings[] = {
      {"default", nullptr, nullptr},
      {"sans-12.5", "Sans 12.5", nullptr},
      {"sans-16", "Sans 16", nullptr},
      {"sans-20", "Sans 20", nullptr},
      {"scale-2", nullptr, "2"},
  };
  for (const auto& setting : settings) {
    testsupport::TempDir config;
    if (setting.font) {
      fs::create_directories(config.path() / "gtk-3.0");
      std::ofstream(config.path() / "gtk-3.0/settings.ini") << "[Settings]\ngtk-font-name=" << setting.font << "\n";
    }
    testsupport::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    testsupport::ScopedEnv scale("GDK_SCALE", setting.scale);
    testsupport::ScopedEnv which("VOSTREL_LARGE_TEXT", setting.name);
    // A screen of its own, large enough for the window drawn at twice its size.
    testsupport::ScopedEnv own("VOSTREL_OWN_DISPLAY", "1");
    testsupport::ScopedEnv screen("VOSTREL_OWN_SCREEN", "2600x2100x24");
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=UpdaterScreenshots.LargeTextWindow";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << setting.name << ": the window cuts its text";
  }
}

}  // namespace
