// The project's own resource file and images, as the build puts them beside the program: the
// loader's rules for the file, every control the windows use, and the seven images.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "gui/controls/text_ctrl.h"
#include "gui/list/list_layout.h"
#include "gui/loader/style_names.h"
#include "updater_windows_fixture.h"

namespace {

using namespace updatertest;

// Classes whose direct children the rules test holds to "sizeritem" or "spacer". Children of a
// sizer class absent from this set go unchecked.
const std::set<wxString> kSizers = {"wxBoxSizer", "wxStaticBoxSizer", "wxGridSizer", "wxFlexGridSizer"};

// Walks every object below the element, with its parent's class.
void Walk(const wxXmlNode* element, const wxString& parentClass,
          const std::function<void(const wxXmlNode*, const wxString&)>& visit) {
  for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
    // Property elements such as style or flag are skipped with all they contain; only nested
    // "object" elements are visited, each before its own children.
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "object") continue;
    visit(child, parentClass);
    Walk(child, child->GetAttribute("class"), visit);
  }
}

// Looks at direct children only, so a nested object's property is not mistaken for this one's. The
// first match wins, and an absent property reads the same as an empty one.
wxString Property(const wxXmlNode* object, const wxString& name) {
  for (const wxXmlNode* child = object->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child->GetNodeContent();
  return wxString();
}

TEST_F(UpdaterWindows, TheResourceFileKeepsTheLoadersRules) {
  wxXmlDocument document;
  // The flag keeps the whitespace between elements as text nodes, which is why the loop below has
  // to skip blank ones itself.
  ASSERT_TRUE(document.Load("tindrove.xrc", "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES));
  const wxXmlNode* root = document.GetRoot();
  ASSERT_EQ(root->GetName(), "resource");
  // Top-level objects first and uninterrupted: nothing but objects (and blanks) under the root.
  std::vector<wxString> objects;
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    // Text with any visible character is not skipped and fails the type assertion next, as a
    // comment node does.
    if (child->GetType() == wxXML_TEXT_NODE && child->GetContent().Strip(wxString::both).empty()) continue;
    ASSERT_EQ(child->GetType(), wxXML_ELEMENT_NODE) << "a comment or text among the top-level objects";
    ASSERT_EQ(child->GetName(), "object");
    EXPECT_EQ(child->GetAttribute("class"), "wxDialog");
    objects.push_back(child->GetAttribute("name"));
  }
  // Comparing vectors fixes the order too: MAIN has to come before INSTALLED.
  EXPECT_EQ(objects, (std::vector<wxString>{"MAIN", "INSTALLED"}));

  int styled = 0;
  Walk(root, "resource", [&](const wxXmlNode* object, const wxString& parentClass) {
    const wxString cls = object->GetAttribute("class");
    // The class is that of the direct parent: a wxButton inside a sizeritem arrives with
    // "sizeritem" and is not tested here, while one placed straight in a wxBoxSizer fails.
    if (kSizers.count(parentClass)) {
      EXPECT_TRUE(cls == "sizeritem" || cls == "spacer") << cls << " in " << parentClass;
    }
    for (const char* property : {"style", "flag"}) {
      // "wxEXPAND|wxALL" gives two words, each looked up alone. The '\0' turns escaping off, and
      // blanks around a bar would stay in the word.
      for (const wxString& word : wxSplit(Property(object, property), '|', '\0')) {
        int value = 0;
        EXPECT_TRUE(gui::FindStyleName(word, false, &value)) << word << " of " << cls;
        ++styled;
      }
    }
    const wxString orient = Property(object, "orient");
    if (!orient.empty()) {
      EXPECT_TRUE(orient == "wxVERTICAL" || orient == "wxHORIZONTAL") << orient;
    }
  });
  // Guards against an empty pass: had the walk found no style or flag words, the expectations
  // inside it would never have run.
  EXPECT_GT(styled, 10);
}

// The windows' controls as the real loader builds them from the file.
class ResourceForm : public gui::Form {
 public:
  explicit ResourceForm(const wxString& object) : gui::Form(nullptr, "tindrove.xrc", object) {}
  // Stands in for the program's own factory: it records each name the loader asks for and returns
  // a gauge of range 100, which its parent window then owns.
  wxWindow* CreateCustomControl(const wxString& name, wxWindow* parent, int id, const wxPoint& position,
                                const wxSize& size, long style) override {
    custom.push_back(name);
    return new wxGauge(parent, id, 100, position, size, style);
  }
  std::vector<wxString> custom;
};

template <class T>
bool Is(gui::Form& form, const char* name) {
  return form.GetControl<T>(name) != nullptr;
}

TEST_F(UpdaterWindows, TheLoaderBuildsBothWindowsWithEveryControl) {
  auto* main = new ResourceForm("MAIN");
  main->Load();
  ASSERT_NE(dynamic_cast<wxDialog*>(main->GetWindow()), nullptr);
  EXPECT_EQ(main->GetRootItem()->GetKind(), gui::kKindDialog);
  EXPECT_TRUE(Is<wxStaticBitmap>(*main, "BMP_SIDEBAR"));
  EXPECT_TRUE(Is<gui::TextCtrl>(*main, "TXT_DETAILS"));
  for (const char* label : {"LBL_SOURCE", "LBL_STATUS", "LBL_TIMES"}) EXPECT_TRUE(Is<wxStaticText>(*main, label)) << label;
  for (const char* button : {"BTN_INSTALL", "BTN_CHECK", "BTN_EXIT"}) EXPECT_TRUE(Is<wxButton>(*main, button)) << button;
  auto* list = main->GetControl<gui::SuperList>("LST_UPDATES");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetWindowStyleFlag() & gui::kListColumnHeaders);
  // This gauge was made by CreateCustomControl, so its kind is unknown to the form. The exact list
  // below also shows that no other control took that route.
  EXPECT_EQ(main->FindItem("PRG_PROGRESS")->GetKind(), gui::kKindUnknown);
  EXPECT_EQ(main->custom, std::vector<wxString>{"PRG_PROGRESS"});
  main->GetWindow()->Destroy();

  auto* installed = new ResourceForm("INSTALLED");
  installed->Load();
  ASSERT_NE(dynamic_cast<wxDialog*>(installed->GetWindow()), nullptr);
  EXPECT_TRUE(Is<wxStaticBitmap>(*installed, "BMP_SIDEBAR"));
  EXPECT_TRUE(Is<wxButton>(*installed, "BTN_OK"));
  // Goes from name to id to window, then casts; a missing window and one of another class both end
  // as null.
  auto* panel = dynamic_cast<wxScrolledWindow*>(installed->FindWindowById(installed->GetControlId("SCROLL_APPS")));
  ASSERT_NE(panel, nullptr);
  auto* grid = dynamic_cast<wxFlexGridSizer*>(panel->GetSizer());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetCols(), 2);
  // Destroy() on a dialog puts its deletion off to idle time, so both windows may still exist
  // until pending work is run.
  installed->GetWindow()->Destroy();
  Flush();
}

TEST_F(UpdaterWindows, TheImageFileHoldsTheSevenImages) {
  wxFFileInputStream file("images.dat");
  // The zip stream reads through the file stream, so the file has to be declared first and outlive
  // it.
  wxZipInputStream zip(file);
  std::map<wxString, wxSize> sizes;
  // Each call hands over a new entry, owned here, and positions the stream on its data, so
  // LoadFile reads just that image. Null ends the loop.
  while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
    wxImage image;
    ASSERT_TRUE(image.LoadFile(zip, wxBITMAP_TYPE_PNG)) << entry->GetName();
    sizes[entry->GetName()] = image.GetSize();
  }
  const std::map<wxString, wxSize> expected = {
      {"sidebar.png", wxSize(140, 420)}, {"sidebar_full.png", wxSize(140, 500)}, {"check.png", wxSize(7, 7)},
      {"sort_asc.png", wxSize(9, 5)},    {"sort_desc.png", wxSize(9, 5)},        {"sort_none.png", wxSize(9, 5)},
      {"menu_null.png", wxSize(16, 16)},
  };
  // Whole maps are compared, so an extra, missing or renamed image fails as surely as a wrong
  // size.
  EXPECT_EQ(sizes, expected);
}

}  // namespace
