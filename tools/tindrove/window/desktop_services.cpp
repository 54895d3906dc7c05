/*
 * Gives the updater's windows what they need from the desktop: a shield drawn pixel by pixel, file
 * icons looked up through GIO and the icon theme, a new process of the own program, and a side
 * image that grows with its window. The start functions share two function-local statics, the
 * replaceable starter and the last failure's text, which the next start clears. The button
 * functions keep no state of their own and read the shield's presence back from the button's
 * bitmap. The first-paint report and the side panel do their later work in event handlers bound to
 * the window.
 */
#include "window/desktop_services.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <gio/gio.h>
#include <wx/anybutton.h>
#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "gui/items/button_item.h"
#include "platform/elevation.h"
#include "platform/platform.h"

extern char** environ;

namespace {

constexpr int kShieldSide = 16;

ProgramStarter& Starter() {
  static auto* starter = new ProgramStarter;
  return *starter;
}

std::string& LastStartError() {
  static auto* error = new std::string;
  return *error;
}

// posix_spawn, unlike wxExecute's asynchronous form, reports a program that could not be
// executed (gone, not executable) as a failure instead of a process that ends at once.
long StartWithSpawn(const std::vector<std::string>& arguments) {
  const std::string program = platform::OwnExecutable();
  if (program.empty()) {
    LastStartError() = "the program's own path cannot be read";
    return 0;
  }
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings held by words, so words must stay unchanged until
  // posix_spawn has returned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The new copy starts with no signal blocked, whatever this thread blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself instead of setting errno, so strerror takes that
  // result.
  if (failed != 0) {
    LastStartError() = program + ": " + std::strerror(failed);
    return 0;
  }
  return pid;
}

// The names the theme may know the file's icon by, most specific first.
std::vector<wxString> IconNames(const std::wstring& path) {
  std::vector<wxString> names;
  GFile* file = g_file_new_for_path(platform::ToUtf8(path).c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON "," G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  // A folder or other non-regular file yields no names and so ends without an icon, just as a
  // missing file does.
  if (info && g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR) {
    GIcon* icon = g_file_info_get_icon(info);
    if (icon && G_IS_THEMED_ICON(icon)) {
      for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name; ++name)
        names.push_back(wxString::FromUTF8(*name));
    }
  }
  if (info) g_object_unref(info);
  g_object_unref(file);
  return names;
}

}  // namespace

wxBitmap ShieldBitmap() {
  static const wxBitmap* shield = [] {
    // A shield split in four: blue and gold quarters under a dark rim.
    wxImage image(kShieldSide, kShieldSide);
    image.SetAlpha();
    const double cx = (kShieldSide - 1) / 2.0;
    for (int y = 0; y < kShieldSide; ++y) {
      for (int x = 0; x < kShieldSide; ++x) {
        // The outline: straight sides down to two thirds, then a point at the bottom.
        const double half = y < 10 ? 7.0 : 7.0 * (kShieldSide - 1 - y) / (kShieldSide - 11.0);
        // With the centre at 7.5, row 10 has a half width of 7.0 * 5 / 5 = 7, row 14 has 1.4 and
        // keeps just columns 7 and 8, and row 15 has 0, which leaves it empty because the nearest
        // column is 0.5 away.
        const double dx = std::abs(x - cx);
        const bool inside = y >= 1 && dx <= half;
        const bool rim = inside && (y == 1 || dx > half - 1.2);
        unsigned char r = 0, g = 0, b = 0;
        if (rim) {
          r = 40, g = 48, b = 64;
        } else if ((x < cx) == (y < 8)) {
          // The two tests agree in the upper left and lower right quarters, which turn blue; the
          // other two turn gold.
          r = 36, g = 98, b = 196;
        } else {
          r = 244, g = 196, b = 48;
        }
        image.SetRGB(x, y, r, g, b);
        image.SetAlpha(x, y, inside ? 255 : 0);
      }
    }
    return new wxBitmap(image);
  }();
  return *shield;
}

void SetButtonShield(wxAnyButton* button, bool shown) {
  if (!button) return;
  if (shown) {
    button->SetBitmap(ShieldBitmap(), wxLEFT);
  } else if (button->GetBitmap().IsOk()) {
    // wxGTK cannot take a button's image away again (GTK complains that the image is not the
    // button's child), so a one-pixel clear image stands in for none.
    static const wxBitmap* blank = [] {
      wxImage image(1, kShieldSide);
      image.SetAlpha();
      for (int y = 0; y < kShieldSide; ++y) image.SetAlpha(0, y, 0);
      return new wxBitmap(image);
    }();
    button->SetBitmap(*blank, wxLEFT);
  }
  gui::FitButtonWidth(button);
  if (wxWindow* parent = button->GetParent()) parent->Layout();
}

bool HasButtonShield(const wxAnyButton* button) {
  return button && button->GetBitmap().IsOk() && button->GetBitmap().GetWidth() == kShieldSide;
}

wxBitmap GetFileImage48(const std::wstring& path) {
  for (const wxString& name : IconNames(path)) {
    wxBitmap icon = wxArtProvider::GetBitmap(name, wxART_OTHER, wxSize(48, 48));
    // A name the theme does not know gives an invalid bitmap, and the next, less specific name is
    // tried.
    if (!icon.IsOk()) continue;
    if (icon.GetWidth() == 48 && icon.GetHeight() == 48) return icon;
    return wxBitmap(icon.ConvertToImage().Scale(48, 48, wxIMAGE_QUALITY_HIGH));
  }
  return wxBitmap();
}

long StartOwnProgram(const std::vector<std::string>& arguments) {
  const ProgramStarter& starter = Starter();
  // Cleared before the starter runs, so the text of an earlier failure is not taken for this
  // attempt's.
  LastStartError().clear();
  return starter ? starter(arguments) : StartWithSpawn(arguments);
}

void SetProgramStarter(ProgramStarter starter) { Starter() = std::move(starter); }

std::string OwnProgramStartError() { return LastStartError(); }

void ReportFirstPaint(wxWindow* window, const std::string& name) {
  const char* target = std::getenv("VOSTREL_FIRST_PAINT");
  if (!window || !target || !*target) return;
  // The flag lives behind a shared pointer because the lambda's captures are const inside its
  // body, while the flag must change at the first paint.
  auto reported = std::make_shared<bool>(false);
  const std::string path = target;
  window->Bind(wxEVT_PAINT, [reported, path, name](wxPaintEvent& event) {
    event.Skip();
    if (*reported) return;
    *reported = true;
    // The flag is already set here, so a failed open loses the report and later paints do not try
    // again.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string line = name + " " + std::to_string(::getpid()) + "\n";
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
  });
}

void FillSidePanel(wxStaticBitmap* side, const wxBitmap& image) {
  if (!side) return;
  side->SetBitmap(image);
  if (!image.IsOk()) return;
  // The stretch flag needs the panel to be in a sizer already; without one, just the size handler
  // below is set up.
  if (wxSizerItem* item = side->GetContainingSizer() ? side->GetContainingSizer()->GetItem(side) : nullptr)
    item->SetFlag(item->GetFlag() | wxEXPAND);
  // Each stretch starts from this unscaled copy, so repeated resizing does not add up scaling
  // losses.
  const wxImage stored = image.ConvertToImage();
  side->Bind(wxEVT_SIZE, [side, stored](wxSizeEvent& event) {
    event.Skip();
    const int height = event.GetSize().y;
    const int shown = side->GetBitmap().IsOk() ? side->GetBitmap().GetHeight() : 0;
    // With an image 420 high, a height of 500 stretches it to 500, and a second event at 500 is
    // ignored. Going back to 400 restores the 420 original, after which further heights below 420
    // change nothing.
    if (height <= 0 || height == shown || (height < stored.GetHeight() && shown == stored.GetHeight())) return;
    side->SetBitmap(height <= stored.GetHeight()
                        ? wxBitmap(stored)
                        : wxBitmap(stored.Scale(stored.GetWidth(), height, wxIMAGE_QUALITY_BICUBIC)));
  });
}
