// The loader with real windows: fonts and colours, the common window settings, the base property
// rules (notebook pages included), windows made from a resource, deferred deletion, button images.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include "../util/zip_maker.h"
#include "gui/draw/button_bitmaps.h"
#include "gui/items/notebook_item.h"
#include "gui/items/panel_item.h"
#include "loader_fixture.h"
#include "test_support.h"
#include "util/data_files.h"
#include "util/image_database.h"

namespace {

using gui::GuiItem;

// A frame for the test's windows, destroyed with them at the end.
class WindowTest : public LoaderTest {
 protected:
  WindowTest() : frame_(new wxFrame(nullptr, wxID_ANY, "loader")) {}
  // Runs before the base destructor shuts the loader down, so the frame and its remaining children
  // go while the loader is still up.
  ~WindowTest() override { delete frame_; }
  wxFrame* frame_;
};

// ---- Fonts and colours ------------------------------------------------------------------------

TEST(FontsAndColours, FontElementsChangeTheGuiFont) {
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // With no font element the GUI font comes back unchanged.
  EXPECT_EQ(gui::GuiItemHandler::ReadFont(nullptr), gui);
  struct Case {
    std::string inner;
    int size;
    wxFontStyle style;
    int weight;
    bool underlined;
  };
  const int normal = gui.GetPointSize();
  // Sizes of 0 and -3 are ignored, and "0x0e" is read as hexadecimal, giving 14. Keywords are
  // matched by case, so "Bold" stays at 400. When an element is repeated the last one counts, even
  // if its word is unknown: "italic" followed by "other" ends as normal.
  const Case cases[] = {
      {"<weight>bold</weight>", normal, wxFONTSTYLE_NORMAL, 700, false},
      {"<weight>light</weight><size>0</size>", normal, wxFONTSTYLE_NORMAL, 300, false},
      {"<weight>Bold</weight><size>-3</size>", normal, wxFONTSTYLE_NORMAL, 400, false},
      {"<size>0x0e</size><style>italic</style>", 14, wxFONTSTYLE_ITALIC, 400, false},
      {"<size>15</size><style>slant</style><underlined>1</underlined>", 15, wxFONTSTYLE_SLANT, 400, true},
      {"<style>italic</style><style>other</style><underlined>no</underlined>", normal, wxFONTSTYLE_NORMAL, 400, false},
      {"<size>9</size><size>11</size><face>Serif</face><family>roman</family>", 11, wxFONTSTYLE_NORMAL, 400, false},
  };
  for (const auto& c : cases) {
    // Adds the XML of the case to each failure message, since the checks below do not name it.
    SCOPED_TRACE(c.inner);
    Element element("<font>" + c.inner + "</font>");
    const wxFont font = gui::GuiItemHandler::ReadFont(element.get());
    EXPECT_EQ(font.GetPointSize(), c.size);
    EXPECT_EQ(font.GetStyle(), c.style);
    EXPECT_EQ(font.GetNumericWeight(), c.weight);
    EXPECT_EQ(font.GetUnderlined(), c.underlined);
    // The face always stays that of the GUI font.
    EXPECT_EQ(font.GetFaceName(), gui.GetFaceName());
  }
}

TEST(FontsAndColours, SystemColourNamesGiveTheThemeColours) {
  struct Case {
    const char* name;
    wxSystemColour index;
  };
  const Case cases[] = {
      {"SCROLLBAR", wxSYS_COLOUR_SCROLLBAR},       {"BACKGROUND", wxSYS_COLOUR_BACKGROUND},
      {"DESKTOP", wxSYS_COLOUR_BACKGROUND},        {"ACTIVECAPTION", wxSYS_COLOUR_ACTIVECAPTION},
      {"WINDOW", wxSYS_COLOUR_WINDOW},             {"WINDOWTEXT", wxSYS_COLOUR_WINDOWTEXT},
      {"HIGHLIGHT", wxSYS_COLOUR_HIGHLIGHT},       {"HIGHLIGHTTEXT", wxSYS_COLOUR_HIGHLIGHTTEXT},
      {"BTNFACE", wxSYS_COLOUR_BTNFACE},           {"3DFACE", wxSYS_COLOUR_BTNFACE},
      {"BTNSHADOW", wxSYS_COLOUR_BTNSHADOW},       {"3DSHADOW", wxSYS_COLOUR_BTNSHADOW},
      {"GRAYTEXT", wxSYS_COLOUR_GRAYTEXT},         {"BTNTEXT", wxSYS_COLOUR_BTNTEXT},
      {"BTNHIGHLIGHT", wxSYS_COLOUR_BTNHIGHLIGHT}, {"3DHILIGHT", wxSYS_COLOUR_BTNHIGHLIGHT},
      {"3DHIGHLIGHT", wxSYS_COLOUR_BTNHIGHLIGHT},  {"BTNHILIGHT", wxSYS_COLOUR_BTNHIGHLIGHT},
      {"3DDKSHADOW", wxSYS_COLOUR_3DDKSHADOW},     {"3DLIGHT", wxSYS_COLOUR_3DLIGHT},
      {"INFOTEXT", wxSYS_COLOUR_INFOTEXT},         {"INFOBK", wxSYS_COLOUR_INFOBK},
      {"MENU", wxSYS_COLOUR_MENU},                 {"APPWORKSPACE", wxSYS_COLOUR_APPWORKSPACE},
  };
  for (const auto& c : cases) {
    // Two number signs introduce a system colour name; with a single one, as in the last check,
    // the digits are red, green and blue.
    const wxColour colour = gui::GuiItemHandler::ReadColour(wxString("##") + c.name);
    ASSERT_TRUE(colour.IsOk()) << c.name;
    EXPECT_EQ(colour, wxSystemSettings::GetColour(c.index)) << c.name;
  }
  // The names are matched by case, and an unknown one gives an invalid colour rather than a
  // default.
  EXPECT_FALSE(gui::GuiItemHandler::ReadColour("##BtnFace").IsOk());
  EXPECT_EQ(gui::GuiItemHandler::ReadColour("#0000FF"), *wxBLUE);
}

// ---- Common window settings -------------------------------------------------------------------

class CommonSettings : public WindowTest {
 protected:
  // wxWidgets keeps the help texts of windows in the global provider, so GetHelpText has nothing
  // to return without one. Set hands back the provider it replaces, which is kept for the
  // destructor.
  CommonSettings() { previous_ = wxHelpProvider::Set(new wxSimpleHelpProvider); }
  // Putting the old provider back returns the one made here, which is then deleted. The frame goes
  // only after this, in the base destructor.
  ~CommonSettings() override { delete wxHelpProvider::Set(previous_); }

  // The control item of a button object placed under containers with the given help texts,
  // outermost first.
  GuiItem* Build(const std::vector<std::string>& helps, const std::string& button) {
    // Each help text opens one more nested panel, with the button inside the last: {"1", "2"}
    // gives panel 1, in it panel 2, in it the button.
    std::string xml;
    for (const auto& help : helps) xml += "<object class=\"wxPanel\" name=\"P\"><help>" + help + "</help>";
    xml += button;
    for (size_t i = 0; i < helps.size(); ++i) xml += "</object>";
    element_ = std::make_unique<Element>(xml);
    // Replaces the tree of the previous call, so a control returned earlier must not be used after
    // another Build.
    root_.reset(gui::CreateItemFromNode(element_->get(), nullptr));
    // Each level has a single child, so following the first one ends at the button. A null root is
    // returned as null.
    GuiItem* item = root_.get();
    while (item && !item->GetChildren().empty()) item = item->GetChildren()[0];
    return item;
  }

  std::unique_ptr<Element> element_;
  // Declared after element_ and so destroyed before it: the items go while the XML document they
  // were made from still exists.
  std::unique_ptr<GuiItem> root_;
  wxHelpProvider* previous_;
};

TEST_F(CommonSettings, NameTooltipHelpEnabledAndHidden) {
  auto* control = dynamic_cast<gui::GuiControl*>(
      Build({"42", "help text", ""},
            "<object class=\"wxButton\" name=\"BTN_OK\"><tooltip>Press</tooltip><help>007</help>"
            "<enabled>0</enabled><hidden>1</hidden></object>"));
  ASSERT_NE(control, nullptr);
  // The window starts with the name "button" so that the change to the item's name can be seen.
  auto* button = new wxButton(frame_, wxID_ANY, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  control->ApplyCommonSettings(button);
  EXPECT_EQ(button->GetName(), "BTN_OK");
  ASSERT_NE(button->GetToolTip(), nullptr);
  EXPECT_EQ(button->GetToolTipText(), "Press");
  // The nearest ancestor with a numeric help, then the control's own help.
  EXPECT_EQ(button->GetHelpText(), "427");
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_FALSE(button->IsShown());
  // A null window must be accepted without effect.
  control->ApplyCommonSettings(nullptr);
}

TEST_F(CommonSettings, NoNumericAncestorNoHelp) {
  struct Case {
    std::vector<std::string> helps;
    const char* own;
    const char* expected;
  };
  // Without a numeric ancestor the control's own help is dropped, even when it is a number. "0042"
  // is reduced to "42". With "1" outside and "2" inside, the inner one wins, and an own text that
  // is not a number is added as it stands: "2own".
  const Case cases[] = {
      {{"text", ""}, "007", ""},
      {{}, "55", ""},
      {{"0042", "x"}, "", "42"},
      {{"1", "2"}, "own", "2own"},
  };
  for (const auto& c : cases) {
    auto* control = dynamic_cast<gui::GuiControl*>(
        Build(c.helps, std::string("<object class=\"wxButton\" name=\"B\"><help>") + c.own + "</help></object>"));
    ASSERT_NE(control, nullptr);
    auto* button = new wxButton(frame_, wxID_ANY, "B");
    control->ApplyCommonSettings(button);
    EXPECT_EQ(button->GetHelpText(), c.expected) << c.own;
    // The XML of these cases has no tooltip, enabled or hidden element, so the button must keep
    // its defaults.
    EXPECT_EQ(button->GetToolTip(), nullptr);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_TRUE(button->IsShown());
  }
}

// ---- Base property rules ----------------------------------------------------------------------

TEST_F(WindowTest, ControlLabelsShowAmpersandsAsWritten) {
  gui::GuiControl control(gui::kKindButton, "B", nullptr);
  auto* button = new wxButton(frame_, wxID_ANY, "x");
  EXPECT_TRUE(control.SetProperty(button, gui::kPropLabel, "Save & Close"));
  // In a wxWidgets label a single ampersand marks the mnemonic letter, so it is doubled on the way
  // in and made single again when the property is read.
  EXPECT_EQ(button->GetLabel(), "Save && Close");
  EXPECT_EQ(button->GetLabelText(), "Save & Close");
  EXPECT_EQ(control.GetProperty(button, gui::kPropLabel, ""), "Save & Close");
  EXPECT_FALSE(control.SetProperty(nullptr, gui::kPropLabel, "x"));
  // Without a window the result is empty; the default passed in is not used.
  EXPECT_EQ(control.GetProperty(nullptr, gui::kPropLabel, "d"), "");
}

TEST_F(WindowTest, ShownEnabledAndReadOnly) {
  gui::GuiControl control(gui::kKindButton, "B", nullptr);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* button = new wxButton(frame_, wxID_ANY, "x");
  sizer->Add(button);
  frame_->SetSizer(sizer);

  // Read-only is the reverse of enabled: "0" here, and "1" once the button has been disabled
  // below.
  EXPECT_EQ(control.GetProperty(button, gui::kPropReadOnly, ""), "0");
  EXPECT_TRUE(control.SetProperty(button, gui::kPropShown, "0"));
  EXPECT_FALSE(button->IsShown());
  // The sizer is asked as well, because a button hidden only as a window could still be counted in
  // the layout.
  EXPECT_FALSE(sizer->IsShown(button));
  EXPECT_EQ(control.GetProperty(button, gui::kPropShown, ""), "0");
  // Both "yes" and "1" count as true, while reading gives back "1" or "0" whatever word was set.
  EXPECT_TRUE(control.SetProperty(button, gui::kPropShown, "yes"));
  EXPECT_TRUE(sizer->IsShown(button));
  EXPECT_EQ(control.GetProperty(button, gui::kPropShown, ""), "1");
  EXPECT_TRUE(control.SetProperty(button, gui::kPropEnabled, "false"));
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_EQ(control.GetProperty(button, gui::kPropEnabled, ""), "0");
  EXPECT_EQ(control.GetProperty(button, gui::kPropReadOnly, ""), "1");
  // Ids the base does not serve.
  EXPECT_FALSE(control.SetProperty(button, gui::kPropValue, "1"));
  // Read-only can be read from the base but not set through it.
  EXPECT_FALSE(control.SetProperty(button, gui::kPropReadOnly, "1"));
  EXPECT_EQ(control.GetProperty(button, gui::kPropValue, "default"), "");
  EXPECT_FALSE(control.SetProperty(nullptr, gui::kPropEnabled, "1"));
  EXPECT_EQ(control.GetProperty(nullptr, gui::kPropEnabled, ""), "");

  // Colour calls report success even without a window, and also for id 7, which leaves the
  // background as it was. The result therefore does not tell whether anything changed.
  EXPECT_TRUE(control.SetColourProperty(nullptr, gui::kPropBackground, *wxRED));
  EXPECT_TRUE(control.SetColourProperty(button, gui::kPropForeground, *wxRED));
  EXPECT_EQ(button->GetForegroundColour(), *wxRED);
  EXPECT_TRUE(control.SetColourProperty(button, 7, *wxGREEN));
  EXPECT_NE(button->GetBackgroundColour(), *wxGREEN);
  // The base has no pointer property and no item list: it refuses both calls and returns an empty
  // list.
  EXPECT_FALSE(control.SetPointerProperty(button, gui::kPropPointer, this));
  EXPECT_FALSE(control.AppendItem(button, "a"));
  EXPECT_TRUE(control.GetItems(button).empty());
}

class NotebookPages : public WindowTest {
 protected:
  NotebookPages()
      : book_(new wxNotebook(frame_, wxID_ANY)),
        page_("PAGE", nullptr),
        first_(gui::kKindPanel, "FIRST", &page_),
        second_(gui::kKindPanel, "SECOND", &page_) {
    // Differs from the tab text "A" on purpose, so that a page shown again reveals where its text
    // was taken from.
    page_.SetLabel("Again");
    // Both panels are children of the notebook, so they are destroyed with it even after being
    // removed as pages.
    a_ = new wxPanel(book_);
    b_ = new wxPanel(book_);
    book_->AddPage(a_, "A", true);
    book_->AddPage(b_, "B", false);
  }
  wxNotebook* book_;
  // Must be declared before the two containers, which take its address as their parent while they
  // are constructed.
  gui::GuiControlNotebookPage page_;
  gui::GuiContainer first_, second_;
  wxPanel* a_;
  wxPanel* b_;
};

TEST_F(NotebookPages, LabelIsTheTabText) {
  EXPECT_EQ(second_.GetProperty(b_, gui::kPropLabel, ""), "B");
  EXPECT_TRUE(second_.SetProperty(b_, gui::kPropLabel, "Bee"));
  EXPECT_EQ(book_->GetPageText(1), "Bee");
  // A window that is not a page of a notebook has no tab.
  auto* loose = new wxPanel(frame_);
  EXPECT_FALSE(second_.SetProperty(loose, gui::kPropLabel, "x"));
  EXPECT_EQ(second_.GetProperty(loose, gui::kPropLabel, ""), "");
  gui::GuiContainer outside(gui::kKindPanel, "OUT", nullptr);
  // b_ is a real page here, but this item has no notebook page item as its parent, so the tab is
  // out of its reach. Both the item and the window have to fit.
  EXPECT_FALSE(outside.SetProperty(b_, gui::kPropLabel, "x"));
  EXPECT_EQ(outside.GetProperty(b_, gui::kPropLabel, ""), "");
}

TEST_F(NotebookPages, ShownMakesAndRemovesPages) {
  EXPECT_EQ(first_.GetProperty(a_, gui::kPropShown, ""), "1");
  // Removing the selected first page selects the next one first.
  EXPECT_TRUE(first_.SetProperty(a_, gui::kPropShown, "0"));
  EXPECT_EQ(book_->GetPageCount(), 1u);
  EXPECT_EQ(book_->GetPage(0), b_);
  // With a_ gone, b_ moves from index 1 to 0 and is the selected page.
  EXPECT_EQ(book_->GetSelection(), 0);
  EXPECT_FALSE(a_->IsShown());
  EXPECT_EQ(a_->GetParent(), book_) << "the window is kept";
  EXPECT_EQ(first_.GetProperty(a_, gui::kPropShown, ""), "0");
  // Hiding a page that is already hidden succeeds and removes nothing more.
  EXPECT_TRUE(first_.SetProperty(a_, gui::kPropShown, "0"));
  EXPECT_EQ(book_->GetPageCount(), 1u);

  // Shown again: appended with the page item's label, not selected.
  EXPECT_TRUE(first_.SetProperty(a_, gui::kPropShown, "1"));
  ASSERT_EQ(book_->GetPageCount(), 2u);
  // The page returns at the end, not at its old first place.
  EXPECT_EQ(book_->GetPage(1), a_);
  EXPECT_EQ(book_->GetPageText(1), "Again");
  EXPECT_EQ(book_->GetSelection(), 0);
  EXPECT_EQ(first_.GetProperty(a_, gui::kPropShown, ""), "1");
  // Showing a page that is already there must not add it a second time.
  EXPECT_TRUE(first_.SetProperty(a_, gui::kPropShown, "1"));
  EXPECT_EQ(book_->GetPageCount(), 2u);

  // The last page of its notebook can go too.
  EXPECT_TRUE(second_.SetProperty(b_, gui::kPropShown, "0"));
  EXPECT_TRUE(first_.SetProperty(a_, gui::kPropShown, "0"));
  EXPECT_EQ(book_->GetPageCount(), 0u);
}

// ---- Windows from a resource ------------------------------------------------------------------

// A panel that records how it was made.
class RecordingPanel : public wxPanel {
 public:
  RecordingPanel(wxWindow* parent, int id) : wxPanel(parent, id) {}
  // Stores the requested value before passing it on, so the test can check the request itself.
  void SetDoubleBuffered(bool on) override {
    doubleBuffered = on;
    wxPanel::SetDoubleBuffered(on);
  }
  bool doubleBuffered = false;
};

// What the latest CreateWindow call was given. Each call overwrites the other fields, while the
// counter adds up.
struct Made {
  wxWindow* parent = nullptr;
  bool parentFrozen = false;
  gui::OwningForm* form = nullptr;
  gui::CustomControlFactory factory = nullptr;
  int calls = 0;
};

class TestContainer : public gui::GuiContainer {
 public:
  TestContainer(int kind, const wxString& name, Made* made) : GuiContainer(kind, name, nullptr), made_(made) {}
  wxObject* CreateWindow(wxWindow* parent, wxSizer*, wxObject*, gui::OwningForm* form,
                         gui::CustomControlFactory factory) override {
    // Recording comes before the early returns, so a call that makes no window is counted too.
    ++made_->calls;
    made_->parent = parent;
    made_->parentFrozen = parent && parent->IsFrozen();
    made_->form = form;
    made_->factory = factory;
    if (GetName() == "NOTHING") return nullptr;
    // Only a top-level window can do without a parent, so a frame stands in here, and no child
    // windows are made for it.
    if (!parent) return new wxFrame(nullptr, GetId(), GetName());
    auto* panel = new RecordingPanel(parent, GetId());
    // The new panel becomes the parent of the children, and the form and factory are passed on
    // unchanged.
    CreateChildWindows(panel, nullptr, form, factory);
    return panel;
  }

 private:
  // Not owned; the record has to outlive the container that writes to it.
  Made* made_;
};

class TestForm : public gui::OwningForm {
 public:
  wxWindow* CreateCustomControl(const wxString& name, wxWindow* parent, int id, const wxPoint&, const wxSize&,
                                long) override {
    // Remembers the requested name, which shows that a call through the factory pointer arrived at
    // this override.
    asked = name;
    return new wxPanel(parent, id);
  }
  wxString asked;
};

class FromResource : public WindowTest {
 protected:
  FromResource() {
    auto make = [this](auto&, const wxString&, const wxString& name, GuiItem*, const gui::PropertyMap& properties,
                       auto&) -> GuiItem* {
      // The kind comes from the object's own element, as in DIALOG below, and falls back to a
      // panel when that is missing.
      return new TestContainer(gui::GuiItemHandler::GetIntProperty(properties, "kind", gui::kKindPanel), name, &made_);
    };
    // The handler has to be registered before a test asks for an object of the class "TestWindow",
    // which it serves.
    gui::RegisterItemHandler(MakeTestHandler({"TestWindow"}, make));
    file_ = WriteResource("windows.xrc",
                          "<object class=\"TestWindow\" name=\"PANEL\"/>"
                          "<object class=\"TestWindow\" name=\"NOTHING\"/>"
                          "<object class=\"TestWindow\" name=\"DIALOG\"><kind>3</kind></object>");
  }
  Made made_;
  wxString file_;
};

TEST_F(FromResource, TheWindowIsDoubleBufferedWithTheSystemBackground) {
  TestForm form;
  wxWindow* window = gui::CreateControlFromResource(frame_, file_, "PANEL", &form);
  auto* panel = dynamic_cast<RecordingPanel*>(window);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetParent(), frame_);
  EXPECT_TRUE(panel->doubleBuffered);
  EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_SYSTEM);
  // Built while the parent was frozen, and thawed again.
  EXPECT_TRUE(made_.parentFrozen);
  EXPECT_FALSE(frame_->IsFrozen());
  // The form and its factory reach the item.
  EXPECT_EQ(made_.form, &form);
  // Has to stop the test on failure, because calling through a null member pointer is undefined.
  ASSERT_TRUE(made_.factory != nullptr);
  gui::OwningForm* owner = made_.form;
  const gui::CustomControlFactory factory = made_.factory;
  // The pointer names the base class method, but the call is virtual and so ends in TestForm.
  wxWindow* custom = (owner->*factory)("GAUGE", panel, 7, wxDefaultPosition, wxDefaultSize, 0);
  EXPECT_EQ(form.asked, "GAUGE");
  EXPECT_EQ(custom->GetParent(), panel);
  // The window carries the id of the item that the loader holds for this file and name.
  EXPECT_EQ(panel->GetId(), gui::GetResourceItem(file_, "PANEL")->GetId());
}

TEST_F(FromResource, ChildWindowsAreMadeInOrderInsideTheContainer) {
  // Each child gets its own record, so their calls and parents can be checked separately.
  Made first, second;
  TestContainer parent(gui::kKindPanel, "PARENT", &made_);
  parent.AppendChild(new TestContainer(gui::kKindPanel, "FIRST", &first), true);
  parent.AppendChild(new TestContainer(gui::kKindPanel, "NOTHING", &second), true);
  TestForm form;
  // The test container's window half makes its children through CreateChildWindows.
  auto* window = dynamic_cast<wxWindow*>(
      parent.CreateWindow(frame_, nullptr, nullptr, &form, &gui::OwningForm::CreateCustomControl));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(first.calls, 1);
  // The child that makes no window is still asked, with the same form and factory as the parent
  // was given.
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(first.parent, window);
  EXPECT_EQ(second.parent, window);
  EXPECT_EQ(second.form, &form);
  EXPECT_TRUE(second.factory == &gui::OwningForm::CreateCustomControl);
  // The first child made a window, the second none.
  ASSERT_EQ(window->GetChildren().size(), 1u);
  EXPECT_EQ(window->GetChildren().front()->GetId(), parent.GetChildren()[0]->GetId());
}

TEST_F(FromResource, NullCases) {
  // The item is found and asked once but makes nothing. The parent must be thawed on this path as
  // well.
  EXPECT_EQ(gui::CreateControlFromResource(frame_, file_, "NOTHING", nullptr), nullptr);
  EXPECT_EQ(made_.calls, 1);
  EXPECT_TRUE(made_.factory == nullptr) << "no form, no factory";
  EXPECT_FALSE(frame_->IsFrozen());
  EXPECT_EQ(gui::CreateControlFromResource(frame_, file_, "ABSENT", nullptr), nullptr);
  EXPECT_EQ(gui::CreateControlFromResource(frame_, PathOf("missing.xrc"), "PANEL", nullptr), nullptr);
  // A missing file is still noted as loaded, although it supplied no items.
  EXPECT_TRUE(gui::IsResourceFileLoaded(PathOf("missing.xrc")));
  // A panel needs a parent; a dialog does not.
  EXPECT_EQ(gui::CreateControlFromResource(nullptr, file_, "PANEL", nullptr), nullptr);
  // The count has not moved, so the panel without a parent was turned down before its CreateWindow
  // was reached.
  EXPECT_EQ(made_.calls, 1);
  // Has no parent that would destroy it, so the test owns the window.
  std::unique_ptr<wxWindow> dialog(gui::CreateControlFromResource(nullptr, file_, "DIALOG", nullptr));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetBackgroundStyle(), wxBG_STYLE_SYSTEM);
  // An item that cannot make its window here (a wizard page outside a wizard) makes none.
  const wxString shipped = WriteResource("shipped.xrc", "<object class=\"wxWizardPageSimple\" name=\"MAIN\"/>");
  EXPECT_EQ(gui::CreateControlFromResource(frame_, shipped, "MAIN", nullptr), nullptr);
  // The item itself exists, so the null above comes from making the window and not from the
  // lookup.
  EXPECT_NE(gui::GetResourceItem(shipped, "MAIN"), nullptr);
}

// ---- Deferred deletion ------------------------------------------------------------------------

// Counts its deletions; may unqueue itself or delete another window as it goes.
class CountedWindow : public wxPanel {
 public:
  CountedWindow(wxWindow* parent, int* deleted, bool unqueue = false, wxWindow* alsoDelete = nullptr)
      : wxPanel(parent), deleted_(deleted), unqueue_(unqueue), alsoDelete_(alsoDelete) {}
  ~CountedWindow() override {
    // Counted in the destructor, so a window that goes along with its parent is counted like one
    // deleted directly.
    ++*deleted_;
    if (unqueue_) gui::UnqueueWindowDeletion(this);
    // The weak reference turns null when the other window is destroyed first, and deleting null
    // does nothing.
    delete alsoDelete_.get();
  }

 private:
  int* deleted_;
  bool unqueue_;
  wxWeakRef<wxWindow> alsoDelete_;
};

TEST_F(WindowTest, QueuedWindowsAreDeletedOnceAtThePass) {
  int deleted = 0;
  auto* outer = new CountedWindow(frame_, &deleted);
  auto* inner = new CountedWindow(outer, &deleted);
  auto* innermost = new CountedWindow(inner, &deleted);
  auto* kept = new CountedWindow(frame_, &deleted);
  auto* withdrawn = new CountedWindow(frame_, &deleted);
  // Queued out of nesting order on purpose. Deleting outer also destroys inner and anything still
  // inside it, so their queue entries must not lead to a second deletion: three windows, three
  // counts.
  gui::QueueWindowDeletion(innermost);
  gui::QueueWindowDeletion(outer);
  gui::QueueWindowDeletion(inner);
  gui::QueueWindowDeletion(withdrawn);
  // A null window is accepted and adds nothing to the queue.
  gui::QueueWindowDeletion(nullptr);
  gui::UnqueueWindowDeletion(withdrawn);
  gui::DeletePendingWindows();
  EXPECT_EQ(deleted, 3);
  // Only the window that was never queued and the withdrawn one are left.
  EXPECT_EQ(frame_->GetChildren().size(), 2u);
  EXPECT_EQ(kept->GetParent(), frame_);
  EXPECT_EQ(withdrawn->GetParent(), frame_);
  // The queue is empty after a pass, so a second one changes nothing.
  gui::DeletePendingWindows();
  EXPECT_EQ(deleted, 3);
  // The two left count into `deleted` as they go: before it goes out of scope.
  delete kept;
  delete withdrawn;
  EXPECT_EQ(deleted, 5);
}

TEST_F(WindowTest, AWindowDeletedDuringThePassLeavesTheQueue) {
  int deleted = 0;
  // The region-panel habit: a window unqueues itself when it goes.
  auto* self = new CountedWindow(frame_, &deleted, true);
  auto* victim = new CountedWindow(frame_, &deleted, true);
  // Victim is queued and is also deleted by killer. Whichever way it goes first, it may be counted
  // only once, which gives three in all.
  auto* killer = new CountedWindow(frame_, &deleted, false, victim);
  gui::QueueWindowDeletion(self);
  gui::QueueWindowDeletion(victim);
  gui::QueueWindowDeletion(killer);
  gui::DeletePendingWindows();
  EXPECT_EQ(deleted, 3);
  EXPECT_TRUE(frame_->GetChildren().empty());
}

// A window whose destructor runs a given action.
class ActingWindow : public wxPanel {
 public:
  ActingWindow(wxWindow* parent, std::function<void()> action) : wxPanel(parent), action_(std::move(action)) {}
  ~ActingWindow() override {
    // An empty std::function would throw when called, so it is tested first.
    if (action_) action_();
  }

 private:
  std::function<void()> action_;
};

TEST_F(WindowTest, APassDeletesWhatWasQueuedBeforeItWhateverItsDestructorsAsk) {
  int deleted = 0;
  auto* other = new CountedWindow(frame_, &deleted);
  auto* late = new CountedWindow(frame_, &deleted);
  auto* withdrawnLate = new CountedWindow(frame_, &deleted);
  // Its destructor unqueues another queued window and queues two new ones, one of them withdrawn.
  auto* acting = new ActingWindow(frame_, [&] {
    // Too late to save the window: the pass that is running has already taken it and deletes it
    // all the same.
    gui::UnqueueWindowDeletion(other);
    // Queued while a pass is running, so this window has to wait for the next one.
    gui::QueueWindowDeletion(late);
    gui::QueueWindowDeletion(withdrawnLate);
    gui::UnqueueWindowDeletion(withdrawnLate);
    gui::DeletePendingWindows();  // an idle pass inside a destructor starts nothing
  });
  gui::QueueWindowDeletion(other);
  gui::QueueWindowDeletion(acting);
  gui::DeletePendingWindows();
  // Only the counted window adds to the number; the acting one is gone too but has no counter. Of
  // five children minus two deleted and the frame's own count, the two late ones remain.
  EXPECT_EQ(deleted, 1) << "the unqueued window goes with the pass; the late ones wait";
  EXPECT_EQ(frame_->GetChildren().size(), 2u);
  EXPECT_EQ(late->GetParent(), frame_);
  gui::DeletePendingWindows();
  EXPECT_EQ(deleted, 2) << "the next pass takes the window queued during the last one";
  EXPECT_EQ(frame_->GetChildren().size(), 1u);
  EXPECT_EQ(withdrawnLate->GetParent(), frame_);
}

// ---- Button images ----------------------------------------------------------------------------

class ButtonImages : public ::testing::Test {
 protected:
  // Runs before the first fixture is constructed. The images member encodes PNG data in its
  // constructor and needs the handlers by then.
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  testsupport::TempDir dir_;
  // Built from dir_ and destroyed before it, so the data files are closed before the folder object
  // goes.
  TestImages images_{dir_};
};

TEST_F(ButtonImages, FromTheDatabaseWithAGreyDisabledImage) {
  const gui::ButtonBitmaps set(L"red");
  ASSERT_TRUE(set.normal.IsOk());
  // A database image also serves for hover, and a grey version is derived for disabled, but there
  // is none for pressed.
  EXPECT_TRUE(set.hover.IsSameAs(set.normal));
  EXPECT_FALSE(set.pressed.IsOk());
  ASSERT_TRUE(set.disabled.IsOk());
  const wxImage normal = set.normal.ConvertToImage();
  const wxImage grey = set.disabled.ConvertToImage();
  EXPECT_EQ(normal.GetRed(1, 1), 200);
  // Equal channels mean grey. The weighted sum is 59.8 + 17.61 + 1.14 = 78.55, and the tolerance
  // of 1.0 allows for rounding either way.
  EXPECT_EQ(grey.GetRed(1, 1), grey.GetGreen(1, 1));
  EXPECT_EQ(grey.GetGreen(1, 1), grey.GetBlue(1, 1));
  // 0.299, 0.587 and 0.114 of the three channels.
  EXPECT_NEAR(grey.GetRed(1, 1), 0.299 * 200 + 0.587 * 30 + 0.114 * 10, 1.0);
}

TEST_F(ButtonImages, FromASearchPathFileOrNothing) {
  // An image from a file fills only the normal state, with no hover and no grey version.
  gui::ButtonBitmaps set(wxString("green.png"));
  ASSERT_TRUE(set.normal.IsOk());
  EXPECT_EQ(set.normal.ConvertToImage().GetGreen(0, 0), 200);
  EXPECT_FALSE(set.hover.IsOk());
  EXPECT_FALSE(set.disabled.IsOk());
  EXPECT_FALSE(set.pressed.IsOk());

  for (const char* name : {"", "nowhere", "nowhere.png"}) {
    // The set still holds green.png on the first round, so a failed load has to clear the old
    // image and not just leave the set alone.
    set.LoadImage(name);
    EXPECT_FALSE(set.normal.IsOk() || set.hover.IsOk() || set.disabled.IsOk() || set.pressed.IsOk()) << name;
  }
  // A missing image is not reported to the user: no dialog was shown for any of the three names.
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
  // A set made from a ready bitmap also has just the normal state, although the same image loaded
  // by name gets hover and disabled ones.
  const gui::ButtonBitmaps one(util::GetImage(L"red"));
  EXPECT_TRUE(one.normal.IsOk());
  EXPECT_FALSE(one.hover.IsOk() || one.disabled.IsOk() || one.pressed.IsOk());
}

}  // namespace
