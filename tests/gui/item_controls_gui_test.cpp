// Windows of the native controls made from resource objects: class, id, name, style, font and
// colours per family, every property id of each kind with and without a window, and the list
// operations of the controls with entries.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/tglbtn.h>

#include "gui/controls/static_text.h"
#include "item_window_fixture.h"

namespace {

// A window of a class derived from T also passes, and a null pointer gives false. Each
// instantiation is stored as the check function of a table row below.
template <class T>
bool Is(wxWindow* window) {
  return dynamic_cast<T*>(window) != nullptr;
}

// These must stay equal to the hex colours in kLooks: 0x10, 0x20, 0x30 is #102030 and 0x40, 0x50,
// 0x60 is #405060. If the two drift apart, rows that expect a colour fail and rows that expect
// none pass without proving anything.
const wxColour kFg(0x10, 0x20, 0x30), kBg(0x40, 0x50, 0x60);
// Bold font and both colours: which family applies them is part of what is checked.
const std::string kLooks = "<font><weight>bold</weight></font><fg>#102030</fg><bg>#405060</bg>";

// The inner text goes in unescaped, so it must already be valid XML. kLooks follows it in every
// object, which lets one table ask both which families take the font and colours and which leave
// them alone.
std::string Object(const char* className, const char* name, const std::string& inner) {
  return std::string("<object class=\"") + className + "\" name=\"" + name + "\">" + inner + kLooks + "</object>";
}

using Controls = ItemWindowTest;

// One table drives the whole test: its rows are first turned into a single resource, then walked
// again to compare each window with its row. What is particular to one family, such as entry
// counts and ranges, is checked after the loop.
TEST_F(Controls, ClassIdNameStyleFontAndColoursPerFamily) {
  struct Case {
    const char* className;
    const char* name;
    std::string inner;
    std::function<bool(wxWindow*)> is;
    const char* windowName;  // null: the item's name
    // With 0 the comparison further down becomes 0 == 0, so such a row makes no demand on the
    // style.
    long style;              // bits the window must hold
    // These are checked in both directions: false means the window must not show the bold font or
    // that colour, although the resource asks for it.
    bool font, foreground, background;
  } const cases[] = {
      {"wxStaticText", "TEXT", "<label>Name:</label><style>wxALIGN_RIGHT</style>", Is<gui::StaticText>, nullptr,
       wxALIGN_RIGHT, true, true, true},
      {"wxStaticLine", "LINE", "<style>wxLI_VERTICAL</style>", Is<wxStaticLine>, "staticLine", wxLI_VERTICAL, false,
       false, false},
      {"wxStaticBox", "BOX", "<label>Group</label>", Is<wxStaticBox>, nullptr, 0, true, false, false},
      {"wxStaticBitmap", "PICTURE", "<bitmap>red</bitmap>", Is<wxStaticBitmap>, nullptr, 0, false, false, false},
      {"wxButton", "BUTTON", "<label>Go</label><style>wxBU_EXACTFIT</style>", Is<wxButton>, nullptr, wxBU_EXACTFIT,
       false, false, false},
      {"wxBitmapButton", "IMAGE_BUTTON", "<bitmap>red</bitmap>", Is<wxBitmapButton>, nullptr, 0, false, false,
       false},
      {"wxToggleButton", "TOGGLE", "<label>T</label>", Is<wxToggleButton>, nullptr, 0, false, false, false},
      {"wxRadioBox", "RADIO", "<label>Pick</label><content>A|B</content><style>wxRA_SPECIFY_COLS</style>",
       Is<wxRadioBox>, nullptr, wxRA_SPECIFY_COLS, true, false, false},
      {"wxCheckListBox", "CHECKS", "<content>One|Two</content>", Is<wxCheckListBox>, nullptr, 0, true, false,
       false},
      {"wxChoice", "CHOICE", "<content>a|b</content>", Is<wxChoice>, nullptr, 0, false, false, false},
      {"wxComboBox", "COMBO", "<content>a|b</content><style>wxCB_SIMPLE|wxCB_SORT</style>", Is<wxComboBox>,
       nullptr, wxCB_SIMPLE | wxCB_SORT, false, false, false},
      {"wxListCtrl", "REPORT", "<style>wxLC_REPORT|wxLC_SINGLE_SEL</style>", Is<wxListCtrl>, nullptr,
       wxLC_REPORT | wxLC_SINGLE_SEL, false, false, false},
      {"wxSpinCtrl", "SPIN", "<min>-5</min><max>50</max>", Is<wxSpinCtrl>, nullptr, 0, true, true, true},
      {"wxHtmlWindow", "HTML", "<style>wxHW_SCROLLBAR_NEVER</style><value>ignored</value>", Is<wxHtmlWindow>,
       nullptr, wxHW_SCROLLBAR_NEVER, false, false, false},
  };
  // All objects go into one Make call, so the windows exist side by side under root_. Names have
  // to differ between rows, because the second loop finds each window and item by name.
  std::string objects;
  for (const Case& c : cases) objects += Object(c.className, c.name, c.inner);
  ASSERT_NE(Make(objects), nullptr);
  // Kept for the last check, where the static line must have exactly this font and not merely one
  // that isn't bold.
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    wxWindow* window = Window(c.name);
    // This has to be an ASSERT, since the lines after it dereference the window. It ends the test,
    // so the rows after a missing window are not checked.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(c.is(window));
    // The window has to carry the id its item reports.
    EXPECT_EQ(window->GetId(), Item(c.name)->GetId());
    EXPECT_EQ(window->GetParent(), root_);
    // The static line is the exception: it keeps the toolkit's default name "staticLine" although
    // its object is called LINE.
    EXPECT_EQ(window->GetName(), c.windowName ? wxString(c.windowName) : wxString(c.name));
    // Masking first allows the toolkit to add style bits of its own. For the combo box both
    // wxCB_SIMPLE and wxCB_SORT have to survive, because the masked value must equal the full
    // mask.
    EXPECT_EQ(window->GetWindowStyleFlag() & c.style, c.style);
    // Comparing two booleans makes the check fail when a family wrongly takes the bold weight as
    // well as when it wrongly drops it.
    EXPECT_EQ(window->GetFont().GetWeight() == wxFONTWEIGHT_BOLD, c.font);
    EXPECT_EQ(window->GetForegroundColour() == kFg, c.foreground);
    EXPECT_EQ(window->GetBackgroundColour() == kBg, c.background);
  }
  EXPECT_EQ(Window("TEXT")->GetLabel(), "Name:");
  EXPECT_EQ(Window<wxStaticBox>("BOX")->GetLabel(), "Group");
  EXPECT_TRUE(Window<wxStaticBitmap>("PICTURE")->GetBitmap().IsOk());
  EXPECT_TRUE(Window<wxBitmapButton>("IMAGE_BUTTON")->GetBitmapLabel().IsOk());
  // The content "A|B" is split at the bar, giving two entries.
  EXPECT_EQ(Window<wxRadioBox>("RADIO")->GetCount(), 2u);
  EXPECT_EQ(Window<wxRadioBox>("RADIO")->GetLabel(), "Pick");
  // Entries without a value leave the choice with nothing selected, rather than falling on the
  // first one.
  EXPECT_EQ(Window<wxChoice>("CHOICE")->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(Window<wxSpinCtrl>("SPIN")->GetMin(), -5);
  EXPECT_EQ(Window<wxSpinCtrl>("SPIN")->GetMax(), 50);
  EXPECT_EQ(Window<wxStaticLine>("LINE")->GetFont(), gui);
}

// Tooltip, enabled and hidden are set on three families. The button and the choice must follow
// them; the static line is given the same kind of settings to show that it ignores them.
TEST_F(Controls, CommonSettingsReachEveryFamily) {
  ASSERT_NE(Make("<help>42</help>"
                 "<object class=\"wxButton\" name=\"B\"><tooltip>tip</tooltip><help>007</help><enabled>0</enabled>"
                 "</object>"
                 "<object class=\"wxChoice\" name=\"C\"><hidden>1</hidden></object>"
                 "<object class=\"wxStaticLine\" name=\"L\"><hidden>1</hidden><tooltip>t</tooltip></object>"),
            nullptr);
  wxWindow* button = Window("B");
  EXPECT_EQ(button->GetToolTipText(), "tip");
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_FALSE(Window("C")->IsShown());
  // The line takes none of the common settings.
  EXPECT_TRUE(Window("L")->IsShown());
  // No tooltip object exists at all, which is stricter than an empty tooltip text.
  EXPECT_EQ(Window("L")->GetToolTip(), nullptr);
}

// ---- Static texts -----------------------------------------------------------------------------

TEST_F(Controls, StaticTextTitleWrapAndClickableRules) {
  // The text holds 60 words and no line break, so a '\n' found later in a label can come from
  // wrapping alone. It has 410 characters (10 words of 6 and 50 of 7, spaces included), enough to
  // pass 640 pixels.
  std::string words = "<label>";
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  words += "</label>";
  // Several of these objects get their behaviour from their name: LBL_TITLE asks for no colour,
  // size or weight, and LBL_WRAP has no wrap element. Renaming them changes what is tested.
  ASSERT_NE(Make("<object class=\"wxStaticText\" name=\"LBL_TITLE\"><label>Head</label>"
                 "<font><family>swiss</family></font></object>"
                 "<object class=\"wxStaticText\" name=\"LBL_WRAP\">" + words + "</object>"
                 "<object class=\"wxStaticText\" name=\"LBL_WRAP_300\"><wrap>300</wrap>" + words + "</object>"
                 "<object class=\"wxStaticText\" name=\"LBL_LINK\"><label>x</label><style>STATIC_CLICKABLE</style>"
                 "</object>"
                 "<object class=\"wxStaticText\" name=\"LBL_LINK_FG\"><label>x</label><style>STATIC_CLICKABLE</style>"
                 "<fg>#102030</fg></object>"
                 "<object class=\"wxStaticText\" name=\"LBL_AMP\"><label>A &amp; B</label></object>"
                 "<object class=\"wxStaticText\" name=\"LBL_SIZED\"><label>S</label><size>120,-1</size></object>"),
            nullptr);
  wxWindow* title = Window("LBL_TITLE");
  // Colour, 12 points and bold are absent from the object's XML, which names only a font family.
  // They belong to the title look.
  EXPECT_EQ(title->GetForegroundColour(), wxColour(0, 45, 134));
  EXPECT_EQ(title->GetFont().GetPointSize(), 12);
  EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  // The face stays that of the default GUI font, even though the object asks for the swiss family.
  EXPECT_EQ(title->GetFont().GetFaceName(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName());

  // Wrapped lines each fit the width: 640 pixels by name, the "wrap" width when one is given.
  auto lines = [](wxWindow* text) { return wxSplit(text->GetLabel(), '\n', 0); };
  // The split uses 0 as its escape character, which turns escaping off, so every '\n' ends a line.
  const wxArrayString wide = lines(Window("LBL_WRAP")), narrow = lines(Window("LBL_WRAP_300"));
  EXPECT_GT(wide.size(), 1u);
  // The same words in less than half the width must need more lines. This would fail if the wrap
  // element were ignored and both texts used 640.
  EXPECT_GT(narrow.size(), wide.size());
  // Each line is measured through its own window, so the width is that of the font the text is
  // really drawn with.
  for (const wxString& line : wide) EXPECT_LE(Window("LBL_WRAP")->GetTextExtent(line).x, 640);
  for (const wxString& line : narrow) EXPECT_LE(Window("LBL_WRAP_300")->GetTextExtent(line).x, 300);

  // A clickable text without a colour of its own turns blue; an explicit fg, as in the next check,
  // wins over that.
  EXPECT_EQ(Window("LBL_LINK")->GetForegroundColour(), wxColour(0, 0, 255));
  EXPECT_EQ(Window("LBL_LINK_FG")->GetForegroundColour(), kFg);

  // "&" shows as written and reads back as one.
  EXPECT_EQ(Window<wxStaticText>("LBL_AMP")->GetLabelText(), "A & B");
  // Reading through the item must give the same plain text as the control's own label text, with
  // no doubled ampersand.
  EXPECT_EQ(Item("LBL_AMP")->GetProperty(Window("LBL_AMP"), gui::kPropValue, ""), "A & B");
  // The -1 leaves the height to the control, so only the width can be compared with a number.
  EXPECT_EQ(Window("LBL_SIZED")->GetSize().x, 120);
}

TEST_F(Controls, DefaultButtonAndStaticBoxSize) {
  // PLAIN carries a default element with the value 0, so the test would notice if the mere
  // presence of the element made a button the default.
  ASSERT_NE(Make("<object class=\"wxButton\" name=\"PLAIN\"><label>P</label><default>0</default></object>"
                 "<object class=\"wxButton\" name=\"OK\"><label>OK</label><default>1</default></object>"
                 "<object class=\"wxStaticBox\" name=\"WIDE\"><size>200,-1</size><label>G</label></object>"
                 "<object class=\"wxStaticBox\" name=\"FREE\"><label>G</label></object>"),
            nullptr);
  // The default button is recorded in the top-level window, hence the question to frame_ and not
  // to root_.
  EXPECT_EQ(frame_->GetDefaultItem(), Window("OK"));
  EXPECT_EQ(Window("WIDE")->GetSize().x, 200);
  // A height of -1 must end up the same as for a box with no size element: the given width may not
  // disturb the natural height.
  EXPECT_EQ(Window("WIDE")->GetSize().y, Window("FREE")->GetSize().y);
}

// ---- Property ids -----------------------------------------------------------------------------

const char* const kEntries = "<content><item>Alpha</item><item>Beta</item><item>Gamma</item></content>";

using Step = PropertyStep;

// One control kind with a script of property calls. The steps share one window and build on each
// other, so moving or removing one can change what later steps should expect.
struct KindCase {
  const char* className;
  const char* inner;
  // In a set step the text is the value to set and the expected "1" or "0" is the result of
  // SetProperty. In a get step the text is the default handed to GetProperty and the expected
  // value is what comes back.
  std::vector<Step> steps;
  // An optional last look at the window for results that cannot be read back as a property, such
  // as pixels. A row with nullptr gives an empty function, which is skipped.
  std::function<void(wxWindow*)> after;
};

// Some patterns in the table: ids 4 and 5 are opposites, so setting 5 to "1" on a check box makes
// 4 read "0", while static texts, toggle buttons and spin controls refuse to set 5. Id 22 hands
// back a nonempty default as it stands. With three radio box entries, "3" and "-1" are refused and
// entry 1 stays selected. A choice matches "beta" to "Beta", and an unknown "none" reports success
// yet leaves the selection alone.
TEST_F(Controls, PropertyIdsWithAndWithoutAWindow) {
  // The check list rows reach entries by index or by text: id 13 with "two" checks entry 1, which
  // then reads "1" through both 11 and 10. An unknown text reads as "", while an index out of
  // range, such as 5, reads as "0".
  const KindCase cases[] = {
      {"wxStaticText", "<label>Hi</label>",
       {{false, 0, "", "Hi"}, {false, 22, "shown", "shown"}, {false, 22, "", "Hi"}, {true, 0, "A & B", "1"},
        {false, 0, "", "A & B"}, {false, 1, "", "A & B"}, {true, 22, "C", "1"}, {false, 0, "", "C"},
        {true, 5, "1", "0"}, {false, 5, "", "0"}},
       nullptr},
      {"wxStaticBitmap", "",
       {{true, 0, "red", "1"}, {false, 0, "", ""}, {true, 9, "nothing", "1"}, {true, 8, "green.png", "1"}},
       [](wxWindow* window) {
         // The name "nothing" in the step before was accepted too, so the return values can't tell
         // which picture is in place. The pixel shows that the last one set has arrived.
         EXPECT_EQ(static_cast<wxStaticBitmap*>(window)->GetBitmap().ConvertToImage().GetGreen(0, 0), 200);
       }},
      {"wxToggleButton", "<checked>true</checked>",
       {{false, 0, "", "0"}, {true, 0, "true", "1"}, {false, 0, "", "1"}, {false, 22, "x", "x"},
        {true, 22, "No", "1"}, {false, 22, "", "0"}, {true, 0, "2", "1"}, {false, 0, "", "1"},
        {true, 0, "0.00", "1"}, {false, 0, "", "0"}, {true, 5, "1", "0"}},
       nullptr},
      {"wxCheckBox", "<checked>true</checked>",
       {{false, 0, "", "0"}, {true, 0, "true", "1"}, {false, 0, "", "1"}, {true, 0, "0.00", "1"},
        {false, 0, "", "0"}, {true, 22, "x", "1"}, {false, 22, "", "1"}, {true, 0, "FALSE", "1"},
        {false, 0, "", "0"}, {true, 0, "2", "1"}, {true, 0, "No", "1"}, {false, 0, "", "0"}, {true, 22, "", "1"},
        {false, 0, "", "0"}, {false, 22, "default", "default"}, {true, 5, "1", "1"}, {false, 4, "", "0"},
        {true, 5, "0", "1"}, {false, 4, "", "1"}},
       nullptr},
      // The toolkit cannot turn a radio button off: only the way on is checked.
      {"wxRadioButton", "",
       {{true, 0, "yes", "1"}, {false, 0, "", "1"}, {false, 22, "", "1"}, {false, 22, "default", "default"},
        {true, 5, "true", "1"}, {false, 4, "", "0"}, {true, 5, "no", "1"}, {false, 4, "", "1"}},
       nullptr},
      {"wxRadioBox", "<content>A|B|C</content>",
       {{false, 0, "", "0"}, {true, 0, "1", "1"}, {false, 0, "", "1"}, {true, 0, "-1", "0"}, {true, 22, "3", "0"},
        {false, 22, "", "1"}, {false, 22, "d", "d"}, {true, 22, "2", "1"}, {false, 0, "", "2"}},
       nullptr},
      {"wxChoice", kEntries,
       {{false, 0, "", ""}, {true, 0, "beta", "1"}, {false, 0, "", "Beta"}, {true, 0, "none", "1"},
        {false, 0, "", "Beta"}, {false, 22, "d", "d"}, {true, 22, "GAMMA", "1"}, {false, 22, "", "Gamma"}},
       nullptr},
      {"wxComboBox", "<value>typed</value>",
       {{false, 0, "", "typed"}, {true, 0, "other", "1"}, {false, 22, "", "other"}, {false, 22, "d", "d"},
        {true, 5, "1", "1"}, {false, 5, "", "1"}, {false, 4, "", "0"}, {true, 5, "0", "1"}, {false, 5, "", "0"}},
       nullptr},
      {"wxListCtrl", "<style>wxLC_REPORT</style>",
       {{false, 0, "", ""}, {true, 0, "abc", "0"}}, nullptr},
      {"wxCheckListBox", "<content>One|Two</content>",
       {{false, 10, "1", "0"}, {true, 13, "two", "1"}, {false, 11, "TWO", "1"}, {false, 10, "1", "1"},
        {false, 11, "three", ""}, {true, 15, "three", "0"}, {true, 12, "0", "1"}, {false, 10, "0", "1"},
        {true, 14, "0", "1"}, {false, 10, "0", "0"}, {true, 12, "2", "0"}, {false, 10, "5", "0"},
        {true, 14, "-1", "0"}, {false, 0, "", ""}},
       nullptr},
      {"wxButton", "<label>Go</label>",
       {{true, 1, "Save & Close", "1"}, {false, 1, "", "Save & Close"}, {false, 0, "", ""}, {true, 0, "x", "0"},
        {true, 4, "0", "1"}, {false, 4, "", "0"}, {false, 5, "", "1"}},
       nullptr},
      {"wxBitmapButton", "",
       {{true, 9, "red", "1"}, {true, 5, "1", "1"}, {false, 4, "", "0"}, {true, 5, "no", "1"}, {false, 4, "", "1"},
        {true, 8, "green.png", "1"}, {true, 0, "red", "0"}},
       [](wxWindow* window) {
         // The final step, id 0 with "red", is refused, so the green picture set just before it
         // has to be still there.
         EXPECT_EQ(static_cast<wxBitmapButton*>(window)->GetBitmapLabel().ConvertToImage().GetGreen(0, 0), 200);
       }},
      {"wxSpinCtrl", "<value>7</value>",
       {{false, 0, "", "7"}, {true, 0, "42", "1"}, {false, 0, "", "42"}, {false, 22, "d", "d"},
        {true, 22, "3", "1"}, {false, 22, "", "3"}, {true, 5, "1", "0"}, {false, 5, "", "0"}},
       nullptr},
      {"wxHtmlWindow", "<value>never shown</value>",
       {{false, 0, "", ""}, {true, 0, "<b>bold</b> text", "1"}, {false, 0, "", ""}},
       [](wxWindow* window) {
         // Id 0 can be set but reads back empty for this kind, so the page is checked through the
         // window. Its plain text also shows that the markup was parsed and that the object's own
         // value left nothing behind.
         EXPECT_EQ(static_cast<wxHtmlWindow*>(window)->ToText(), "bold text");
       }},
      {"wxStaticBox", "<label>G</label>", {{true, 0, "x", "0"}, {false, 0, "", ""}, {true, 1, "H", "1"}}, nullptr},
      {"wxStaticLine", "", {{true, 0, "x", "0"}, {false, 0, "", ""}, {true, 3, "0", "1"}, {false, 3, "", "0"}},
       nullptr},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.className);
    // Each kind is made afresh under the same name, so item and window have to be looked up again
    // after this call.
    ASSERT_NE(Make(std::string("<object class=\"") + c.className + "\" name=\"CONTROL\">" + c.inner + "</object>"),
              nullptr);
    gui::GuiItem* item = Item("CONTROL");
    wxWindow* window = Window("CONTROL");
    ASSERT_NE(window, nullptr);
    for (const Step& step : c.steps) {
      // Names the failing step in the output; without it a failure inside the loop would show only
      // the class.
      SCOPED_TRACE(testing::Message() << (step.set ? "set " : "get ") << step.id << " " << step.text);
      if (step.set) {
        // The left side is a plain C string, so the std::string on the right is what makes this a
        // comparison of contents and not of pointers.
        EXPECT_EQ(item->SetProperty(window, step.id, step.text) ? "1" : "0", std::string(step.expected));
        // Without a window nothing is set and nothing is read.
        EXPECT_FALSE(item->SetProperty(nullptr, step.id, step.text));
      } else {
        EXPECT_EQ(item->GetProperty(window, step.id, step.text), step.expected);
        // The default is dropped as well: id 22 with "shown" gives "shown" with a window, but an
        // empty text here.
        EXPECT_EQ(item->GetProperty(nullptr, step.id, step.text), "");
      }
    }
    if (c.after) c.after(window);
  }
  // A missing image name is reported by the image database.
  testsupport::TakeShownDialogs();
}

TEST_F(Controls, HtmlWindowLoadsAPageFromAFile) {
  const wxString page = WriteFile("page.html", "<html><body><p>from a file</p></body></html>");
  ASSERT_NE(Make("<object class=\"wxHtmlWindow\" name=\"HTML\"/>"), nullptr);
  auto* html = Window<wxHtmlWindow>("HTML");
  // Starting from an empty page proves that the text found below came from the file.
  EXPECT_EQ(html->ToText(), "");
  EXPECT_TRUE(Item("HTML")->SetProperty(html, gui::kPropLoadFrom, page));
  // Trim(false) strips white space on the left, where the paragraph may begin with a line break.
  // The right end is still compared exactly.
  EXPECT_EQ(html->ToText().Trim(false), "from a file");
}

// ---- List operations --------------------------------------------------------------------------

TEST_F(Controls, ChoiceAndComboEntries) {
  // Both classes run through the same calls with the same expected lists, so a difference between
  // them shows up as a failure with the class name in the trace.
  for (const char* className : {"wxChoice", "wxComboBox"}) {
    SCOPED_TRACE(className);
    ASSERT_NE(Make(std::string("<object class=\"") + className + "\" name=\"LIST\">" + kEntries + "</object>"),
              nullptr);
    gui::GuiItem* item = Item("LIST");
    wxWindow* window = Window("LIST");
    EXPECT_EQ(wxJoin(item->GetItems(window), ','), "Alpha,Beta,Gamma");
    EXPECT_TRUE(item->AppendItem(window, "Delta"));
    wxArrayString two;
    two.push_back("Eps");
    two.push_back("Zeta");
    EXPECT_TRUE(item->AppendItems(window, two));
    EXPECT_EQ(wxJoin(item->GetItems(window), ','), "Alpha,Beta,Gamma,Delta,Eps,Zeta");
    wxArrayString gone;
    // Names are matched without regard to case, so "ALPHA" removes Alpha and "zeta" removes Zeta.
    // "missing" matches nothing and does not turn the result into a failure.
    gone.push_back("ALPHA");
    gone.push_back("missing");
    gone.push_back("zeta");
    EXPECT_TRUE(item->DeleteItems(window, gone));
    EXPECT_EQ(wxJoin(item->GetItems(window), ','), "Beta,Gamma,Delta,Eps");
    // A window left frozen after the deletion would stop repainting, so a freeze made along the
    // way must have been undone.
    EXPECT_FALSE(window->IsFrozen());
    EXPECT_TRUE(item->ClearItems(window));
    EXPECT_TRUE(item->GetItems(window).empty());
    // Without a window.
    EXPECT_FALSE(item->AppendItem(nullptr, "x"));
    EXPECT_FALSE(item->AppendItems(nullptr, two));
    EXPECT_FALSE(item->ClearItems(nullptr));
    EXPECT_FALSE(item->DeleteItems(nullptr, two));
    EXPECT_TRUE(item->GetItems(nullptr).empty());
  }
}

TEST_F(Controls, CheckListTakesEntriesAndTheRadioBoxRefuses) {
  // The class name wxCheckList also yields a wxCheckListBox window, like the longer name used in
  // the tables above.
  ASSERT_NE(Make("<object class=\"wxCheckList\" name=\"CHECKS\"><content>One</content></object>"
                 "<object class=\"wxRadioBox\" name=\"RADIO\"><content>A|B</content></object>"),
            nullptr);
  gui::GuiItem* checks = Item("CHECKS");
  auto* list = Window<wxCheckListBox>("CHECKS");
  EXPECT_TRUE(checks->AppendItem(list, "Two"));
  EXPECT_EQ(list->GetCount(), 2u);
  // The entry appended a moment ago is found by its text in another case, and it sits at index 1
  // behind "One".
  EXPECT_TRUE(checks->SetProperty(list, gui::kPropCheck, "TWO"));
  EXPECT_TRUE(list->IsChecked(1));
  EXPECT_TRUE(checks->ClearItems(list));
  EXPECT_EQ(list->GetCount(), 0u);
  EXPECT_FALSE(checks->AppendItem(nullptr, "x"));
  EXPECT_FALSE(checks->ClearItems(nullptr));
  // The other list operations are not the check list's.
  EXPECT_FALSE(checks->AppendItems(list, wxArrayString(1, "x")));

  gui::GuiItem* radio = Item("RADIO");
  EXPECT_FALSE(radio->AppendItem(Window("RADIO"), "C"));
  EXPECT_FALSE(radio->ClearItems(Window("RADIO")));
  // The refused calls must leave the entries untouched, not just return false.
  EXPECT_EQ(Window<wxRadioBox>("RADIO")->GetCount(), 2u);
}

TEST_F(Controls, ReportListInsertsAtTheTopAndFindsWholeTexts) {
  ASSERT_NE(Make("<object class=\"wxListCtrl\" name=\"REPORT\"><style>wxLC_REPORT</style></object>"
                 "<object class=\"wxListCtrl\" name=\"ICONS\"><style>wxLC_ICON</style></object>"),
            nullptr);
  gui::GuiItem* item = Item("REPORT");
  auto* list = Window<wxListCtrl>("REPORT");
  // Each new entry goes in at index 0 and pushes the others down: after "abcd" and then "b", the
  // list reads "b", "abcd".
  EXPECT_TRUE(item->AppendItem(list, "abcd"));
  EXPECT_TRUE(item->AppendItem(list, "b"));
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemText(0), "b");
  EXPECT_EQ(list->GetItemText(1), "abcd");
  // "abc" is only the beginning of "abcd", so a prefix search would wrongly accept it. The empty
  // value read next shows that the failed call selected nothing.
  EXPECT_FALSE(item->SetProperty(list, gui::kPropValue, "abc"));
  EXPECT_EQ(item->GetProperty(list, gui::kPropValue, ""), "");
  EXPECT_TRUE(item->SetProperty(list, gui::kPropValue, "abcd"));
  EXPECT_EQ(item->GetProperty(list, gui::kPropValue, ""), "abcd");
  EXPECT_EQ(item->GetProperty(list, gui::kPropShownValue, ""), "abcd");
  // A nonempty default wins even though an entry is selected.
  EXPECT_EQ(item->GetProperty(list, gui::kPropShownValue, "d"), "d");
  EXPECT_TRUE(item->ClearItems(list));
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(item->AppendItem(nullptr, "x"));
  EXPECT_FALSE(item->ClearItems(nullptr));

  // Images: the size of the first image that exists; a missing name keeps its index.
  gui::GuiItem* icons = Item("ICONS");
  auto* iconList = Window<wxListCtrl>("ICONS");
  wxArrayString names;
  // The missing name comes first on purpose: it must neither decide the image size nor shift "red"
  // away from index 1.
  names.push_back("nothing");
  names.push_back("red");
  // Three refusals before the valid call: an empty list of names, a property id that takes no
  // list, and no window.
  EXPECT_FALSE(icons->SetListProperty(iconList, gui::kPropImageList, wxArrayString()));
  EXPECT_FALSE(icons->SetListProperty(iconList, gui::kPropValue, names));
  EXPECT_FALSE(icons->SetListProperty(nullptr, gui::kPropImageList, names));
  EXPECT_TRUE(icons->SetListProperty(iconList, gui::kPropImageList, names));
  wxImageList* images = iconList->GetImageList(wxIMAGE_LIST_NORMAL);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->GetImageCount(), 2);
  // The size comes from "red", the first name that has an image, since index 0 has none to offer.
  EXPECT_EQ(images->GetSize(), wxSize(4, 4));
  // The red picture is at index 1, the position of its name, so callers can use positions in the
  // name list as image indexes.
  EXPECT_EQ(images->GetBitmap(1).ConvertToImage().GetRed(0, 0), 200);
  EXPECT_TRUE(icons->AppendItem(iconList, "with image", 1));
  wxListItem entry;
  // The list was empty, so the entry just appended is number 0. The mask has to name the image
  // field, or GetItem would not be asked to fill it in.
  entry.SetId(0);
  entry.SetMask(wxLIST_MASK_IMAGE);
  ASSERT_TRUE(iconList->GetItem(entry));
  EXPECT_EQ(entry.GetImage(), 1);
  // Names none of which has an image are still taken: the list then shows no images.
  wxArrayString missing;
  missing.push_back("nothing");
  missing.push_back("none either");
  // This replaces the image list fetched above, so the old pointer is not used again and the list
  // is asked anew.
  EXPECT_TRUE(icons->SetListProperty(iconList, gui::kPropImageList, missing));
  EXPECT_EQ(iconList->GetImageList(wxIMAGE_LIST_NORMAL), nullptr);
  testsupport::TakeShownDialogs();
}

}  // namespace
