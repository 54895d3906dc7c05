// The rich text box, its toolbar and the diary made from resource objects and reached through a
// form by name and property id.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <wx/bmpbuttn.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "date_fixture.h"
#include "forms_fixture.h"
#include "gui/controls/diary.h"
#include "gui/controls/rich_text.h"
#include "gui/controls/rich_text_toolbar.h"

namespace {

using gui::kPropReadOnly;
using gui::kPropShownValue;
using gui::kPropSpellCheck;
using gui::kPropValue;

// A form's rich text box, toolbar and diary are driven by control name and property id, and the
// answers are compared with the windows behind the names. ShowPanel builds the form from cells,
// lays it out and shows it before a test touches it. KeepingStore holds rich text by number in
// memory; it is set through a free function and not on one box, so RichItems takes it away again
// at the end. The diary's results rest on today_, which fixes the date the tests run under.
class KeepingStore : public gui::RichTextStore {
 public:
  bool Load(int id, wxString& xml) override {
    if (!texts.count(id)) return false;
    xml = texts[id];
    return true;
  }
  // An id of zero or less asks for a new number, which is fixed at 40 and handed back through the
  // reference, so a test can name it. A positive id overwrites its own entry.
  bool Save(const wxString& xml, int& id) override {
    if (id <= 0) id = 40;
    texts[id] = xml;
    return true;
  }
  std::map<int, wxString> texts;
};

std::string Cell(const std::string& object) { return "<object class=\"sizeritem\">" + object + "</object>"; }

class RichItems : public FormTest {
 protected:
  // The store is a local object of the test that sets it, so its pointer must not be left for the
  // next test. Doing this in the destructor covers a test that an ASSERT ends early.
  ~RichItems() override { gui::SetRichTextStore(nullptr); }
  RecordingForm* ShowPanel(const std::string& cells) {
    RecordingForm* form = MakeForm("<object class=\"wxPanel\" name=\"MAIN\"><object class=\"wxBoxSizer\">"
                                   "<orient>wxVERTICAL</orient>" +
                                       cells + "</object></object>",
                                   "MAIN", frame_);
    form->Show();
    // Laid out before it shows, its rich text boxes sized: GTK complains of scroll bars shown in a
    // box smaller than they are, as a rich text box without a size is.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 with wxEXPAND lets the form fill the frame in both directions once the frame
    // has its size.
    sizer->Add(form->GetWindow(), 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->SetSize(500, 400);
    frame_->Layout();
    frame_->Show();
    // Dialogs from the building are dropped here, so that a check at the end of a test sees only
    // what the test itself caused.
    testsupport::TakeShownDialogs();
    return form;
  }
  // Day, month and year: 14 March 2021 makes 3 the month the diary opens on.
  ScopedToday today_{14, 3, 2021};
};

TEST_F(RichItems, TheRichTextBoxServesItsProperties) {
  // One box leaves its background to the default and the other names a colour, because switching
  // to read-only treats the two differently.
  RecordingForm* form = ShowPanel(Cell("<object class=\"wxRichTextCtrl\" name=\"TXT_RICH\"><size>300,100</size></object>") +
                                  Cell("<object class=\"wxRichTextCtrl\" name=\"TXT_COLOURED\">"
                                       "<size>300,100</size><bg>#204080</bg></object>"));
  auto* box = Window<gui::RichText>(form, "TXT_RICH");
  ASSERT_NE(box, nullptr);
  box->WriteText("hello there");
  // Taken before any property call, so it also shows that later reads and saves give the same
  // content.
  const wxString xml = box->GetXml();

  // The text passed along picks the form of the answer: "text" for the bare words, nothing for the
  // XML and "db" for the number in the store. For the shown value, a given text simply comes back.
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropValue, "text"), "hello there");
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropValue, ""), xml);
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropShownValue, ""), xml);
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropShownValue, "as shown"), "as shown");
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropValue, "db"), "0") << "no store keeps nothing";
  EXPECT_EQ(box->GetValue(), "hello there");

  KeepingStore store;
  gui::SetRichTextStore(&store);
  // The first save gets a new number: the box hands over an id that is not positive, the store
  // makes it 40, and that number is the answer.
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropValue, "db"), "40");
  EXPECT_EQ(store.texts[40], xml);

  // Emptied first, so that the words found after the next write can only have come from the store.
  EXPECT_TRUE(form->SetValue("TXT_RICH", ""));
  EXPECT_EQ(box->GetValue(), "");
  // The digits are taken as a number to load and not as the text "40".
  EXPECT_TRUE(form->SetPropertyString("TXT_RICH", kPropShownValue, "40"));
  EXPECT_EQ(box->GetValue(), "hello there") << "a stored number loads its content";
  // The write is accepted, yet all eleven characters stay although the limit given is 3.
  EXPECT_TRUE(form->SetPropertyString("TXT_RICH", gui::kPropMaxLength, "3"));
  EXPECT_EQ(box->GetValue(), "hello there") << "no length limit";

  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropSpellCheck, ""), "1");
  EXPECT_TRUE(form->SetPropertyString("TXT_RICH", kPropSpellCheck, "0"));
  EXPECT_FALSE(box->GetSpellCheck());
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropSpellCheck, ""), "0");

  // Asked of the system because the colour depends on the desktop theme.
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropReadOnly, ""), "0");
  EXPECT_TRUE(form->SetPropertyString("TXT_RICH", kPropReadOnly, "1"));
  EXPECT_EQ(form->GetPropertyString("TXT_RICH", kPropReadOnly, ""), "1");
  EXPECT_FALSE(box->IsEditable());
  EXPECT_EQ(box->GetBackgroundColour(), grey);
  EXPECT_TRUE(form->SetPropertyString("TXT_RICH", kPropReadOnly, "0"));
  EXPECT_TRUE(box->IsEditable());
  EXPECT_EQ(box->GetBackgroundColour(), grey) << "turning read-only off keeps the colour";

  auto* coloured = Window<gui::RichText>(form, "TXT_COLOURED");
  ASSERT_NE(coloured, nullptr);
  // This box named #204080 in its resource, so the grey of read-only boxes is not laid over it.
  form->SetPropertyString("TXT_COLOURED", kPropReadOnly, "1");
  EXPECT_EQ(coloured->GetBackgroundColour(), wxColour(0x20, 0x40, 0x80)) << "its own colour stays";
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

TEST_F(RichItems, TheToolbarBuildsItsToolsAndFollowsTheReadOnlySwitch) {
  // Four words are listed but only two of them are tools with a picture: a space is no button, and
  // the unknown word adds none and does not stop the ones around it.
  RecordingForm* form = ShowPanel(Cell("<object class=\"RichTextCtrlToolbar\" name=\"TOOLS\">"
                                       "<toolflags>bold|space|italic|nothing</toolflags></object>") +
                                  Cell("<object class=\"wxRichTextCtrl\" name=\"TXT_RICH\"><size>300,100</size></object>"));
  auto* bar = Window<gui::RichTextToolbar>(form, "TOOLS");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetToolFlags(), "bold|space|italic|nothing");
  int buttons = 0;
  // Other children of the bar are passed over; only bitmap buttons count.
  for (wxWindow* child : bar->GetChildren()) buttons += dynamic_cast<wxBitmapButton*>(child) ? 1 : 0;
  EXPECT_EQ(buttons, 2);
  EXPECT_TRUE(bar->IsThisEnabled()) << "enabled by the resource's settings";
  EXPECT_EQ(form->GetPropertyString("TOOLS", kPropReadOnly, ""), "0");

  // One switch on the form reaches both controls: the toolbar is disabled and the text box can no
  // longer be edited.
  form->SetReadOnly(true);
  EXPECT_FALSE(bar->IsThisEnabled());
  EXPECT_EQ(form->GetPropertyString("TOOLS", kPropReadOnly, ""), "1");
  EXPECT_FALSE(Window<gui::RichText>(form, "TXT_RICH")->IsEditable());
  form->SetReadOnly(false);
  EXPECT_TRUE(bar->IsThisEnabled());
  EXPECT_EQ(form->GetPropertyString("TOOLS", kPropReadOnly, ""), "0");
}

TEST_F(RichItems, TheDiaryShowsTheMonthItsValueNames) {
  // No value is given, so the month comes from today_ and reads as 3.
  RecordingForm* form = ShowPanel(Cell("<object class=\"Diary\" name=\"DIARY\"/>"));
  auto* diary = Window<gui::Diary>(form, "DIARY");
  ASSERT_NE(diary, nullptr);
  EXPECT_EQ(form->GetValue("DIARY"), "3");
  EXPECT_TRUE(form->SetValue("DIARY", "7"));
  EXPECT_EQ(form->GetValue("DIARY"), "7");
  EXPECT_EQ(diary->GetCaption(), "July 2021") << "the year already shown";
  // Only 1 to 12 name a month. The value is read again after each refusal to show that 7 was not
  // disturbed, not even for a moment's switch to another month.
  for (const char* refused : {"13", "0", "-2", "abc"}) {
    EXPECT_FALSE(form->SetPropertyString("DIARY", kPropShownValue, refused)) << refused;
    EXPECT_EQ(form->GetValue("DIARY"), "7") << refused;
  }
  EXPECT_EQ(form->GetPropertyString("DIARY", kPropShownValue, ""), "7");
  // As with the rich text box, a given text comes back unchanged and only an empty one asks for
  // the month.
  EXPECT_EQ(form->GetPropertyString("DIARY", kPropShownValue, "given"), "given");
}

}  // namespace
