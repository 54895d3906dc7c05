// The list as a user sees it: real input (XTest wheel turns, End and Page Down, thumb drags and
// trough clicks) on lists made every way a program makes them, judged by the screen's pixels: the
// last row and the last column whole, both thumbs drawn at their bar's end, the header's title
// above the column the rows show. Trough clicks stop where GTK's paging stops, short of the end, for
// wxVListBox too: there each thumb must be drawn where the list's position puts it. wxVListBox made
// the same ways is the reference for the judging.
// Runs on a display of its own (VOSTREL_OWN_DISPLAY): it reads the screen and uses the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/vlbox.h>

#include "comp/data_source_manual.h"
#include "gui/list/list_layout.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "test_support.h"

// Last: Xlib's macros (None, Bool, Status) would change the headers above.
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kRows = 80;
constexpr int kColumnWidth = 300;
const wxColour kLastRow(230, 60, 40);      // the last row's own colour
const wxColour kLastColumn(40, 120, 230);  // the last column's cells
// Where the last row crosses the last column the cell mixes both.
const wxColour kCorner((230 + 40) / 2, (60 + 120) / 2, (40 + 230) / 2);

// Yields until done holds; false when it never did within the failure bound.
bool YieldUntil(const std::function<bool()>& done, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
  }
  return true;
}

bool Near(const wxColour& a, const wxColour& b, int tolerance = 6) {
  return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
         std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// The test's own X connection: XTest input and the root window's pixels.
class Screen {
 public:
  Screen() : d_(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (d_) XCloseDisplay(d_);
  }
  bool IsOpen() const { return d_ != nullptr; }
  void Move(const wxPoint& at) {
    XTestFakeMotionEvent(d_, -1, at.x, at.y, CurrentTime);
    XSync(d_, False);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(d_, button, down ? True : False, CurrentTime);
    XSync(d_, False);
  }
  void Click(unsigned button) {
    Button(button, true);
    Button(button, false);
  }
  void Key(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(d_, symbol);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XSync(d_, False);
  }
  // What the screen shows in the rectangle (screen coordinates).
  wxImage Grab(const wxRect& area) {
    XImage* x = XGetImage(d_, DefaultRootWindow(d_), area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    wxImage image(area.width, area.height);
    if (!x) return image;
    for (int y = 0; y < area.height; ++y) {
      for (int col = 0; col < area.width; ++col) {
        const unsigned long p = XGetPixel(x, col, y);
        image.SetRGB(col, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
      }
    }
    XDestroyImage(x);
    return image;
  }

 private:
  Display* d_;
};

wxColour At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Everything the window system was asked to draw so far is on the screen: the top-level window's
// frame clock runs a frame (painting what is invalid, nothing more) and the server has it.
void WaitForPaint(wxWindow* window) {
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
  GtkWidget* top = wxGetTopLevelParent(window)->GetHandle();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(top);
  ASSERT_NE(clock, nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    bool painted = false;
    const gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }),
                                               &painted);
    gdk_frame_clock_request_phase(
        clock, static_cast<GdkFrameClockPhase>(GDK_FRAME_CLOCK_PHASE_PAINT | GDK_FRAME_CLOCK_PHASE_AFTER_PAINT));
    EXPECT_TRUE(YieldUntil([&] { return painted; })) << "no frame was painted";
    g_signal_handler_disconnect(clock, id);
  }
  gdk_display_sync(gdk_display_get_default());
}

// A window with scroll bars as the screen shows it: its client area and both bars' strips.
struct Bars {
  wxRect client;      // screen coordinates
  wxRect vertical;    // right of the client area
  wxRect horizontal;  // below it
};
Bars BarsOf(wxWindow* window) {
  const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  const wxSize client = window->GetClientSize();
  const wxSize outer = window->GetSize();
  Bars bars;
  bars.client = wxRect(origin, client);
  bars.vertical = wxRect(origin.x + client.x, origin.y, outer.x - client.x, client.y);
  bars.horizontal = wxRect(origin.x, origin.y + client.y, client.x, outer.y - client.y);
  return bars;
}

// A scroll bar's thumb as drawn: the run of the bar's middle line clearly darker than its trough.
struct Thumb {
  int start = -1, end = -1;  // along the bar, from its top or left; -1 when no thumb is drawn
  int length = 0;            // the bar's length
  bool Drawn() const { return start >= 0; }
};
Thumb FindThumb(const wxImage& shot, const wxRect& bar, bool vertical) {
  Thumb thumb;
  thumb.length = vertical ? bar.height : bar.width;
  if (bar.width <= 0 || bar.height <= 0) return thumb;
  std::vector<int> light;
  for (int i = 0; i < thumb.length; ++i) {
    const wxColour c = vertical ? At(shot, bar.width / 2, i) : At(shot, i, bar.height / 2);
    light.push_back(c.Red() + c.Green() + c.Blue());
  }
  const int brightest = *std::max_element(light.begin(), light.end());
  const int darkest = *std::min_element(light.begin(), light.end());
  if (brightest - darkest < 90) return thumb;
  const int threshold = (brightest + darkest) / 2;
  // The longest dark run is the thumb; the bar's own border lines are a pixel or two.
  int best = 0;
  for (int i = 0; i < thumb.length;) {
    if (light[i] >= threshold) {
      ++i;
      continue;
    }
    int j = i;
    while (j < thumb.length && light[j] < threshold) ++j;
    if (j - i > best) {
      best = j - i;
      thumb.start = i;
      thumb.end = j;
    }
    i = j;
  }
  if (best < 8) thumb.start = thumb.end = -1;
  return thumb;
}

std::string Describe(const Thumb& thumb) {
  if (!thumb.Drawn()) return "no thumb";
  return "thumb " + std::to_string(thumb.start) + ".." + std::to_string(thumb.end) + " of " +
         std::to_string(thumb.length);
}

// At its bar's end, as a user sees it: within a few pixels of the end, clearly away from the start.
bool AtEnd(const Thumb& thumb) {
  return thumb.Drawn() && thumb.end >= thumb.length - 10 && thumb.start > 10;
}

// The band of scan lines of a colour at a client x: first and last line, -1 when absent.
std::pair<int, int> Band(const wxImage& client, int x, const wxColour& colour) {
  int first = -1, last = -1;
  for (int y = 0; y < client.GetHeight(); ++y) {
    if (!Near(At(client, x, y), colour)) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// The run of a colour along a client line: first and last x, -1 when absent.
std::pair<int, int> RunOf(const wxImage& client, int y, const wxColour& colour) {
  int first = -1, last = -1;
  for (int x = 0; x < client.GetWidth(); ++x) {
    if (!Near(At(client, x, y), colour)) continue;
    if (first < 0) first = x;
    last = x;
  }
  return {first, last};
}

std::filesystem::path ShotDir() {
  std::filesystem::path dir = std::filesystem::path(VOSTREL_SCREENSHOT_DIR);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string FileName(std::string text) {
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  }
  return text;
}

// ---- The lists ----------------------------------------------------------------------------------

util::DataSourceManual* Rows(int count) {
  auto* source = new util::DataSourceManual(std::vector<util::DataSourceField>{{L"id", util::VariantInt},
                                                                               {L"name", util::VariantString},
                                                                               {L"note", util::VariantString},
                                                                               {L"more", util::VariantString}});
  for (int row = 0; row < count; ++row) {
    source->AddRow({util::Variant(row + 1), util::Variant(L"name " + std::to_wstring(row + 1)),
                    util::Variant(L"note " + std::to_wstring(row + 1)), util::Variant(L"more")});
  }
  return source;
}

// Wide columns over the named fields; the last one's cells in their own colour.
std::vector<gui::SuperListColumn> Columns(util::DataSource* source, const std::vector<const wchar_t*>& names) {
  std::vector<gui::SuperListColumn> columns;
  for (const wchar_t* name : names) {
    gui::SuperListField field(source, name, 0, L"", 0, false, 0);
    if (name == names.back()) field.colour = kLastColumn;
    columns.emplace_back(name, field, 0, kColumnWidth);
  }
  return columns;
}

// The list of 80 rows whose last row shows in its own colour, selected or not.
gui::SuperList* MakeList(wxWindow* parent, int rows, const std::vector<const wchar_t*>& names) {
  auto* list = new gui::SuperList(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), gui::kListColumnHeaders);
  util::DataSourceManual* source = Rows(rows);
  list->SetDataSource(source, "id", true);
  list->AddRowStyle(gui::ConditionalListStyle(L"[id] == " + std::to_wstring(kRows),
                                              gui::ListStyle(wxBrush(kLastRow), 0x400)));
  list->SetColumns(Columns(source, names));
  return list;
}

const std::vector<const wchar_t*> kThree = {L"id", L"name", L"note"};

// The reference: wxWidgets' own list box, its last row in the same colour.
class ReferenceBox : public wxVListBox {
 public:
  explicit ReferenceBox(wxWindow* parent)
      : wxVListBox(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), wxBORDER_NONE) {
    SetItemCount(kRows);
  }
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(row + 1 == kRows ? kLastRow : *wxWHITE));
    dc.DrawRectangle(rect.x, rect.y, rect.width, rect.height - 1);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString::Format("row %d", static_cast<int>(row) + 1), rect.x + 4, rect.y + 2);
  }
  wxCoord OnMeasureItem(size_t) const override { return 23; }
};

// One list on the screen: the window with the scroll bars, and the list panel when it is ours.
struct Made {
  wxWindow* top = nullptr;
  wxWindow* body = nullptr;
  gui::SuperList* list = nullptr;
};

struct Way;
enum class Input : int;

// ---- Input --------------------------------------------------------------------------------------

class ListOnScreen : public ::testing::Test {
 protected:
  ListOnScreen() : overlay_("GTK_OVERLAY_SCROLLING", "0") {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  }

  bool Focus(wxWindow* body) {
    if (wxWindow::FindFocus() == body) return true;
    wxGetTopLevelParent(body)->Raise();
    body->SetFocus();
    // The pointer over the body, so that nothing else takes the keys or the wheel.
    screen_.Move(body->ClientToScreen(wxPoint(body->GetClientSize().x / 2, body->GetClientSize().y / 2)));
    return YieldUntil([&] { return focused_; });
  }

  // Counts the scroll events the body handles, one orientation each.
  void CountScrolls(wxWindow* body) {
    for (const auto& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
      body->Bind(type, &ListOnScreen::OnScroll, this);
    }
    body->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
      ++wheels_;
      event.Skip();
    });
    focused_ = false;
    body->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
      focused_ = true;
      event.Skip();
    });
    body->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
      ++keys_;
      event.Skip();
    });
  }
  void OnScroll(wxScrollWinEvent& event) {
    ++scrolls_;
    event.Skip();
  }

  // Turns of the wheel over the body's middle: down (5) or right (7).
  void Wheel(wxWindow* body, unsigned button, int turns) {
    screen_.Move(body->ClientToScreen(wxPoint(body->GetClientSize().x / 2, body->GetClientSize().y / 2)));
    const int before = wheels_;
    for (int turn = 0; turn < turns; ++turn) screen_.Click(button);
    EXPECT_TRUE(YieldUntil([&] { return wheels_ - before >= turns; }))
        << wheels_ - before << " of " << turns << " wheel turns arrived";
  }

  // Presses the thumb where it is drawn and lets it go past the bar's end.
  void DragThumb(wxWindow* body, bool vertical) {
    WaitForPaint(body);
    const Bars bars = BarsOf(body);
    const wxRect bar = vertical ? bars.vertical : bars.horizontal;
    const Thumb thumb = FindThumb(screen_.Grab(bar), bar, vertical);
    ASSERT_TRUE(thumb.Drawn()) << "no thumb to drag on the " << (vertical ? "vertical" : "horizontal") << " bar";
    const int middle = (thumb.start + thumb.end) / 2;
    const wxPoint from = vertical ? wxPoint(bar.x + bar.width / 2, bar.y + middle)
                                  : wxPoint(bar.x + middle, bar.y + bar.height / 2);
    const wxPoint to = vertical ? wxPoint(from.x, bar.GetBottom() + 40) : wxPoint(bar.GetRight() + 40, from.y);
    screen_.Move(from);
    const int before = scrolls_;
    screen_.Button(1, true);
    for (int step = 1; step <= 10; ++step) screen_.Move(from + (to - from) * step / 10);
    EXPECT_TRUE(YieldUntil([&] { return scrolls_ > before; })) << "the drag scrolled nothing";
    const int moved = scrolls_;
    screen_.Button(1, false);
    // The release ends the drag with a scroll event of its own.
    YieldUntil([&] { return scrolls_ > moved; }, 2);
  }

  // Clicks the trough near the bar's end until the thumb is drawn there or clicks move nothing.
  // GTK pages until the thumb reaches the pointer, which leaves it short of the end (a plain
  // wxVListBox stops there too).
  void ClickTrough(wxWindow* body, bool vertical) {
    const int orient = vertical ? wxVERTICAL : wxHORIZONTAL;
    int still = 0;  // clicks in a row that moved nothing
    for (int click = 0; click < 60 && still < 4; ++click) {
      WaitForPaint(body);
      const Bars bars = BarsOf(body);
      const wxRect bar = vertical ? bars.vertical : bars.horizontal;
      const Thumb thumb = FindThumb(screen_.Grab(bar), bar, vertical);
      ASSERT_TRUE(thumb.Drawn()) << "no thumb on the " << (vertical ? "vertical" : "horizontal") << " bar";
      if (AtEnd(thumb)) return;
      // Each click 8 pixels across from the last, so that GTK never takes two for a double click.
      const int at = thumb.length - 3;
      const int side = click % 2 ? -4 : 4;
      const wxPoint where = vertical ? wxPoint(bar.x + bar.width / 2 + side, bar.y + at)
                                     : wxPoint(bar.x + at, bar.y + bar.height / 2 + side);
      const int before = body->GetScrollPos(orient);
      screen_.Move(where);
      screen_.Click(1);
      still = YieldUntil([&] { return body->GetScrollPos(orient) != before; }, 2) ? 0 : still + 1;
    }
  }

  // Page Down until the rows stop moving: wxVListBox makes the first row shown the current one.
  void PageDown(wxVListBox* body) {
    for (int press = 0; press < 30; ++press) {
      const size_t first = body->GetVisibleRowsBegin();
      const int before = keys_;
      screen_.Key(XK_Page_Down);
      EXPECT_TRUE(YieldUntil([&] { return keys_ > before; })) << "Page Down never arrived";
      wxTheApp->ProcessPendingEvents();
      if (body->GetVisibleRowsBegin() == first) break;
    }
  }

  std::vector<std::string> Drive(const Way& way, Input input, bool reference);
  void Judge(const Made& made, bool across, bool toEnd, const std::string& name, std::vector<std::string>& failures);

  testsupport::ScopedEnv overlay_;
  Screen screen_;
  int scrolls_ = 0;
  int wheels_ = 0;
  int keys_ = 0;
  bool focused_ = false;
};

// ---- The cases -----------------------------------------------------------------------------

enum class Host { kBeforeShow, kAfterShow, kNotebookPageLater, kModalDialog };

struct Way {
  const char* what;
  Host host;
  // Columns (or nothing, for the reference) the list starts with, and its rows.
  std::vector<const wchar_t*> columns;
  int rows;
  // What the program does once the list is on the screen.
  std::function<void(gui::SuperList*)> change;
};

enum class Input : int { kWheel, kEnd, kPageDown, kThumbDrag, kTroughClicks };
const char* Name(Input input) {
  switch (input) {
    case Input::kWheel: return "40 wheel turns";
    case Input::kEnd: return "End";
    case Input::kPageDown: return "Page Down";
    case Input::kThumbDrag: return "thumb drag";
    case Input::kTroughClicks: return "trough clicks";
  }
  return "";
}
constexpr Input kInputs[] = {Input::kWheel, Input::kEnd, Input::kPageDown, Input::kThumbDrag, Input::kTroughClicks};

const Way kWays[] = {
    {"made before Show", Host::kBeforeShow, kThree, kRows, nullptr},
    {"made after Show", Host::kAfterShow, kThree, kRows, nullptr},
    {"on a notebook page shown later", Host::kNotebookPageLater, kThree, kRows, nullptr},
    {"in a modal dialog", Host::kModalDialog, kThree, kRows, nullptr},
    {"a column added at run time", Host::kBeforeShow, {L"id", L"name"}, kRows,
     [](gui::SuperList* list) { list->SetColumns(Columns(list->GetDataSource(), kThree)); }},
    {"a column removed at run time", Host::kBeforeShow, {L"id", L"name", L"note", L"more"}, kRows,
     [](gui::SuperList* list) { list->SetColumns(Columns(list->GetDataSource(), kThree)); }},
    {"refilled from 3 rows to 80", Host::kBeforeShow, kThree, 3,
     [](gui::SuperList* list) {
       auto* source = dynamic_cast<util::DataSourceManual*>(list->GetDataSource());
       for (int row = source->GetRowCount(); row < kRows; ++row) {
         source->AddRow({util::Variant(row + 1), util::Variant(L"name " + std::to_wstring(row + 1)),
                         util::Variant(L"note " + std::to_wstring(row + 1)), util::Variant(L"more")});
       }
       list->Refresh(false);
     }},
};

// Drives the list by the input to the end of both ways (rows only by keys) and judges the screen;
// the failures found, empty when the screen is right.
std::vector<std::string> ListOnScreen::Drive(const Way& way, Input input, bool reference) {
  std::vector<std::string> failures;
  Made made;
  auto make = [&](wxWindow* parent) {
    if (reference) {
      auto* box = new ReferenceBox(parent);
      if (way.rows != kRows) box->SetItemCount(way.rows);
      made.body = box;
    } else {
      made.list = MakeList(parent, way.rows, way.columns);
      made.body = made.list->GetListBox();
    }
  };
  auto run = [&] {
    EXPECT_TRUE(YieldUntil([&] { return made.body->IsShownOnScreen(); })) << "the list never showed";
    WaitForPaint(made.body);
    if (way.change) {
      if (reference) {
        static_cast<wxVListBox*>(made.body)->SetItemCount(kRows);
      } else {
        way.change(made.list);
      }
      WaitForPaint(made.body);
    }
    auto* box = static_cast<wxVListBox*>(made.body);
    CountScrolls(made.body);
    // Keys move along the rows only.
    const bool across = !reference && input != Input::kEnd && input != Input::kPageDown;
    switch (input) {
      case Input::kWheel:
        Wheel(made.body, 5, 40);
        if (across) Wheel(made.body, 7, 40);
        break;
      case Input::kEnd:
        if (!Focus(made.body)) failures.push_back("the list did not take the focus");
        screen_.Key(XK_End);
        if (!YieldUntil([&] { return box->GetSelection() == kRows - 1; })) failures.push_back("End did not reach the last row");
        break;
      case Input::kPageDown:
        if (!Focus(made.body)) failures.push_back("the list did not take the focus");
        PageDown(box);
        break;
      case Input::kThumbDrag:
        DragThumb(made.body, true);
        if (across) DragThumb(made.body, false);
        break;
      case Input::kTroughClicks:
        ClickTrough(made.body, true);
        if (across) ClickTrough(made.body, false);
        break;
    }
    Judge(made, across, input != Input::kTroughClicks, std::string(reference ? "reference " : "list ") + way.what + " " + Name(input), failures);
  };
  switch (way.host) {
    case Host::kBeforeShow: {
      auto* frame = new wxFrame(nullptr, wxID_ANY, way.what, wxDefaultPosition, wxSize(500, 400));
      made.top = frame;
      make(new wxPanel(frame));
      frame->Show();
      run();
      break;
    }
    case Host::kAfterShow: {
      auto* frame = new wxFrame(nullptr, wxID_ANY, way.what, wxDefaultPosition, wxSize(500, 400));
      made.top = frame;
      auto* host = new wxPanel(frame);
      frame->Show();
      YieldUntil([&] { return host->IsShownOnScreen(); });
      make(host);
      run();
      break;
    }
    case Host::kNotebookPageLater: {
      auto* frame = new wxFrame(nullptr, wxID_ANY, way.what, wxDefaultPosition, wxSize(500, 400));
      made.top = frame;
      auto* notebook = new wxNotebook(frame, wxID_ANY);
      notebook->AddPage(new wxPanel(notebook), "first", true);
      auto* page = new wxPanel(notebook);
      notebook->AddPage(page, "second", false);
      frame->Show();
      make(page);
      notebook->SetSelection(1);
      run();
      break;
    }
    case Host::kModalDialog: {
      auto* dialog = new wxDialog(nullptr, wxID_ANY, way.what, wxDefaultPosition, wxSize(500, 400));
      made.top = dialog;
      // The tests' dialog hook answers other dialogs at once: this one runs.
      testsupport::LetDialogRun letRun(wxString(way.what).ToStdWstring());
      make(dialog);
      dialog->CallAfter([&] {
        run();
        dialog->EndModal(wxID_OK);
      });
      dialog->ShowModal();
      break;
    }
  }
  made.top->Destroy();
  wxTheApp->ProcessIdle();
  return failures;
}

// The screen at the end: the last row whole above the horizontal bar and the vertical thumb at its
// bar's end; across, also the last column whole, the horizontal thumb at the end and the header's
// title above the last column.
void ListOnScreen::Judge(const Made& made, bool across, bool toEnd, const std::string& name,
                         std::vector<std::string>& failures) {
  wxWindow* body = made.body;
  WaitForPaint(body);
  const Bars bars = BarsOf(body);
  wxWindow* shown = made.list ? static_cast<wxWindow*>(made.list) : body;
  const wxRect whole(shown->ClientToScreen(wxPoint(0, 0)), shown->GetSize());
  const wxImage shot = screen_.Grab(whole);
  shot.SaveFile(wxString((ShotDir() / (FileName(name) + ".png")).string()), wxBITMAP_TYPE_PNG);
  const wxImage client = shot.GetSubImage(wxRect(bars.client.GetPosition() - whole.GetPosition(), bars.client.GetSize()));
  const wxImage vertical = screen_.Grab(bars.vertical);
  const wxImage horizontal = screen_.Grab(bars.horizontal);

  if (!toEnd) {
    // Short of the end: each thumb is drawn where the list's position puts it.
    for (bool down : {true, false}) {
      if (!down && !across) continue;
      const int orient = down ? wxVERTICAL : wxHORIZONTAL;
      const wxRect bar = down ? bars.vertical : bars.horizontal;
      const Thumb thumb = FindThumb(down ? vertical : horizontal, wxRect(wxPoint(0, 0), bar.GetSize()), down);
      const int range = body->GetScrollRange(orient);
      const int position = down ? static_cast<int>(static_cast<wxVListBox*>(body)->GetVisibleRowsBegin())
                                : made.list->GetListBox()->GetScrollX();
      const int expected = range > 0 ? position * thumb.length / range : 0;
      if (!thumb.Drawn() || std::abs(thumb.start - expected) > 8) {
        failures.push_back(std::string(down ? "vertical " : "horizontal ") + Describe(thumb) + " where position " +
                           std::to_string(position) + " of " + std::to_string(range) + " puts it at " +
                           std::to_string(expected));
      }
    }
    return;
  }
  const int rowHeight = made.list ? made.list->GetListBox()->GetRowHeight() + 1 : 23;
  const auto [top, bottom] = Band(client, 3, kLastRow);
  if (top < 0) {
    failures.push_back("the last row is not on the screen");
  } else if (bottom - top + 1 < rowHeight - 3 || bottom >= client.GetHeight() - 1) {
    // A cell leaves a pixel above and below: a whole row shows two pixels less than its height.
    failures.push_back("the last row shows " + std::to_string(bottom - top + 1) + " of its " +
                       std::to_string(rowHeight - 3) + " pixels (rows " + std::to_string(top) + ".." +
                       std::to_string(bottom) + " of a client area " + std::to_string(client.GetHeight()) + " high)");
  }
  const Thumb down = FindThumb(vertical, wxRect(wxPoint(0, 0), bars.vertical.GetSize()), true);
  auto* box = static_cast<wxVListBox*>(body);
  const std::string state = " (the list: rows " + std::to_string(box->GetVisibleRowsBegin()) + ".." +
                            std::to_string(box->GetVisibleRowsEnd()) + ", bar at " +
                            std::to_string(body->GetScrollPos(wxVERTICAL)) + " of " +
                            std::to_string(body->GetScrollRange(wxVERTICAL) - body->GetScrollThumb(wxVERTICAL)) +
                            ")";
  if (!AtEnd(down)) failures.push_back("vertical " + Describe(down) + ", not at the bar's end" + state);
  if (!across) return;
  const auto [left, right] = RunOf(client, top < 0 ? client.GetHeight() - 5 : (top + bottom) / 2, kCorner);
  const int lastWidth = made.list->GetListBox()->GetColumnWidths().back();
  if (left < 0) {
    failures.push_back("the last column's last cell is not on the screen");
  } else if (right - left + 1 < lastWidth - 3) {
    failures.push_back("the last column shows " + std::to_string(right - left + 1) + " of its " +
                       std::to_string(lastWidth) + " pixels (" + std::to_string(left) + ".." + std::to_string(right) +
                       " of a client area " + std::to_string(client.GetWidth()) + " wide)");
  }
  const Thumb across_thumb = FindThumb(horizontal, wxRect(wxPoint(0, 0), bars.horizontal.GetSize()), false);
  if (!AtEnd(across_thumb)) {
    failures.push_back("horizontal " + Describe(across_thumb) + ", not at the bar's end (the list: " +
                       std::to_string(made.list->GetListBox()->GetScrollX()) + ", bar at " +
                       std::to_string(body->GetScrollPos(wxHORIZONTAL)) + " of " +
                       std::to_string(body->GetScrollRange(wxHORIZONTAL) - body->GetScrollThumb(wxHORIZONTAL)) +
                       ")");
  }
  // The header's title of the last column starts just right of where the rows show its left edge.
  const int header = made.list->GetHeaderHeight();
  if (left >= 0 && header > 6) {
    int dark = 0;
    for (int y = 3; y < header - 3; ++y) {
      for (int x = left + 3; x < std::min(left + 40, shot.GetWidth()); ++x) {
        const wxColour c = At(shot, x, y);
        dark += c.Red() + c.Green() + c.Blue() < 3 * 110;
      }
    }
    if (dark < 10) failures.push_back("the header shows no title above the last column");
  }
}

TEST_F(ListOnScreen, EveryWayAListIsMadeShowsItsEndsByEveryInput) {
  ASSERT_TRUE(screen_.IsOpen());
  for (const Way& way : kWays) {
    for (Input input : kInputs) {
      for (bool reference : {true, false}) {
        // The reference has no columns to add or remove.
        if (reference && way.columns != kThree) continue;
        const std::string what = std::string(reference ? "wxVListBox " : "list ") + way.what + ", " + Name(input);
        SCOPED_TRACE(what);
        for (const std::string& failure : Drive(way, input, reference)) ADD_FAILURE() << failure;
      }
    }
  }
}

}  // namespace
