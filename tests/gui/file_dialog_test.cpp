// The file dialog's rule for a typed name whose extension the wildcard does not know.
#include <gtest/gtest.h>

#include "gui/controls/file_dialog.h"

namespace {

TEST(FileDialogPath, FirstFilterExtensionTable) {
  const wxString csv = "Comma-delimited|*.csv|Comma-delimited UTF-8|*.csv";
  const wxString images = "Images (*.png;*.jpg)|*.png;*.jpg";
  const struct {
    const char* name;
    const char* wildcard;
    const char* expected;
  } cases[] = {
      {"report", csv.c_str(), "/d/report"},
      {"report.2024", csv.c_str(), "/d/report.2024.csv"},
      {"REPORT.CSV", csv.c_str(), "/d/REPORT.CSV"},
      // ".c" occurs inside "*.csv": a plain search over the whole wildcard.
      {"data.c", csv.c_str(), "/d/data.c"},
      {"a.jpg", images.c_str(), "/d/a.jpg"},
      {"a.gif", images.c_str(), "/d/a.gif.png"},
      {"notes.final", "*.txt", "/d/notes.final.txt"},
      {".profile", "*.txt", "/d/.profile.txt"},
      {"", "*.txt", "/d/"},
      // A first pattern without a plain extension adds nothing.
      {"notes.final", "All files|*.*", "/d/notes.final"},
      {"notes.final", "Any|*", "/d/notes.final"},
      {"notes.final", "Some|*.t?t", "/d/notes.final"},
      {"notes.final", "Odd|*.", "/d/notes.final"},
  };
  for (const auto& c : cases) {
    const wxString path = wxString("/d/") + c.name;
    EXPECT_EQ(gui::AddFirstFilterExtension(path, c.name, c.wildcard), c.expected) << c.name << " in " << c.wildcard;
  }
}

}  // namespace
