// A resource file through the loader's cache: parsed, and the item tree of every top-level object
// built (descriptions only, no windows); the text also read as style words in both tables.
// Control descriptions read the system's GUI font, which takes a display: the target runs on the
// one named by VOSTREL_DISPLAY_FILE (CTest's or `make fuzz`'s Xvfb), else on DISPLAY.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include <wx/app.h>
#include <wx/xml/xml.h>

#include "fuzz_support.h"
#include "gui/loader/loader.h"
#include "gui/loader/loader_cache.h"
#include "gui/loader/style_names.h"

// The toolkit's libraries keep caches (fonts, the session bus) for the process's life; only what
// is left of our own allocations counts as a leak.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libgobject\nleak:libgio\nleak:libgtk\n"
         "leak:libgdk\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\nleak:libatk\n";
}

namespace {

class FuzzApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void StartToolkit() {
  if (const char* file = std::getenv("VOSTREL_DISPLAY_FILE")) {
    std::ifstream in(file);
    std::string number;
    if (in >> number) ::setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  wxApp::SetInstance(new FuzzApp);
  int argc = 1;
  char name[] = "loader_fuzz";
  char* argv[] = {name, nullptr};
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "cannot start the windowing toolkit (is there a display?)\n");
    std::exit(1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartToolkit();
    fuzz::Setup();
    gui::InitLoader();
    std::atexit(gui::ShutdownLoader);
    return true;
  }();
  (void)started;
  const wxString file = wxString::FromUTF8(fuzz::WriteScratch("form.xrc", data, size));
  {
    gui::LoaderCacheFile entry;
    entry.Parse(file);
    wxXmlDocument document;
    if (document.Load(file) && document.GetRoot()) {
      for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE) entry.GetItem(child->GetAttribute("name"));
    }
  }
  // Sub-panels of other files go through the process's cache.
  gui::GetLoaderCache()->Clear();
  const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
  gui::ParseStyle(text, false);
  gui::ParseStyle(text, true);
  return 0;
}
