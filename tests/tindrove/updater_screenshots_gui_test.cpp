// What the updater's windows really show: each window is shown on the test display, its pixels
// are copied out of the screen (a client DC blitted into a memory DC) and written as a PNG into
// the build tree, then measured.
#include <gtest/gtest.h>

#include <set>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "installed_list.h"
#include "updater_windows_fixture.h"
#include "util/data_files.h"

namespace {

using namespace updatertest;

// The window's client area as the screen shows it, saved under the name.
wxImage Capture(wxWindow* window, const std::string& name) {
  window->Raise();
  window->Refresh();
  window->Update();
  // Let GTK finish the exposes the showing queued.
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxClientDC screen(window);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  }
  wxImage image = bitmap.ConvertToImage();
  fs::create_directories(VOSTREL_SCREENSHOT_DIR);
  image.SaveFile(wxString(VOSTREL_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  return image;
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

}  // namespace
