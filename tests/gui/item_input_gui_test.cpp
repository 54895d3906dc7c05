// Windows of text boxes, flat buttons, flat choices and flat toggles made from resource objects,
// their property ids, and a form selecting text in a text box by name.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include <wx/sizer.h>

#include "forms_fixture.h"
#include "gui/controls/flat_button.h"
#include "gui/controls/flat_choice.h"
#include "gui/controls/text_ctrl.h"
#include "item_window_fixture.h"
#include "util/formatter.h"

namespace {

using namespace gui;

// Windows are built from resource XML that Object puts together, and both the windows and the
// answers to numbered property calls are checked. A test hands the XML to Make, takes the windows
// out by name with Window, and passes Run an ordered table of writes and reads with the text each
// should give. The rows work on live windows, so a write changes what later rows and checks see.
// The last test goes through a whole form instead, where a selection is asked for by control name.
std::string Object(const std::string& className, const std::string& name, const std::string& inner) {
  return InCell("<object class=\"" + className + "\" name=\"" + name + "\">" + inner + "</object>");
}

class InputItems : public ItemWindowTest {};

TEST_F(InputItems, TextBoxes) {
  // PLAIN and NOTES share the limit of 10 and differ in being multiline. SKIPPED and REACHED are
  // both read-only and differ in their second style. Such pairs let a later check rest on one
  // setting.
  ASSERT_NE(Make(InBox(
                Object("wxTextCtrl", "AMOUNT", "<style>wxFMT_CURRENCY|wxFMT_INTEGER</style><value>12</value>") +
                Object("wxTextCtrl", "WHEN", "<style>wxFMT_DATE</style>") +
                Object("wxTextCtrl", "PLAIN", "<value>abc</value><maxlength>10</maxlength>") +
                Object("wxTextCtrl", "NOTES", "<style>wxTE_MULTILINE</style><maxlength>10</maxlength>") +
                Object("wxTextCtrl", "LINK", "<style>wxTE_CLICKABLE</style>") +
                Object("wxTextCtrl", "SKIPPED", "<style>wxTE_READONLY|NO_FOCUS</style>") +
                Object("wxTextCtrl", "REACHED", "<style>wxTE_READONLY|TE_FOCUSIFREADONLY</style>"))),
            nullptr);
  auto* amount = Window<TextCtrl>("AMOUNT");
  ASSERT_NE(amount, nullptr);
  // typeid on the object, not on the pointer, compares the exact class, so a class derived from
  // FormatterCurrency would fail here.
  EXPECT_EQ(typeid(*amount->GetFormatter()), typeid(util::FormatterCurrency));
  // The class alone does not show how the formatter was set up. A number with a fraction, 12.4, is
  // formatted by both sides so that other settings can show up as another text.
  EXPECT_EQ(amount->GetFormatter()->Format(util::Variant(12.4), nullptr),
            util::FormatterCurrency(false, false, 0).Format(util::Variant(12.4), nullptr));
  EXPECT_EQ(amount->GetValue(), "12") << "the value text is shown as written";
  EXPECT_EQ(amount->GetName(), "AMOUNT");
  EXPECT_EQ(typeid(*Window<TextCtrl>("WHEN")->GetFormatter()), typeid(util::FormatterDate));
  EXPECT_EQ(Window<TextCtrl>("PLAIN")->GetFormatter(), nullptr);
  // PLAIN names no style, so this flag is added while the box is made. The multiline box goes
  // without it.
  EXPECT_TRUE(Window<TextCtrl>("PLAIN")->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_FALSE(Window<TextCtrl>("NOTES")->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_TRUE(Window<TextCtrl>("LINK")->GetFont().GetUnderlined());
  EXPECT_FALSE(Window<TextCtrl>("PLAIN")->GetFont().GetUnderlined());
  // Being read-only does not settle keyboard focus by itself. SKIPPED and REACHED share
  // wxTE_READONLY, and the style next to it decides.
  EXPECT_FALSE(Window<TextCtrl>("SKIPPED")->AcceptsFocusFromKeyboard());
  EXPECT_TRUE(Window<TextCtrl>("REACHED")->AcceptsFocusFromKeyboard());
  EXPECT_TRUE(Window<TextCtrl>("REACHED")->IsReadOnlyLook());

  // A true row writes its text under the id and expects "1" when it is taken; a false row passes
  // its text as the default and expects the answer. So id 22 gives "d" back when "d" is passed,
  // and "xyz" written through id 22 is what id 0 reads next. Id 20 takes 5 and still reads the 10
  // of the resource. Id 23 takes 4 and still reads -1, as this box has no formatter.
  Run("PLAIN", {{false, 0, "", "abc"},
                {false, 22, "d", "d"},
                {true, 22, "xyz", "1"},
                {false, 0, "", "xyz"},
                {false, 20, "", "10"},
                {true, 20, "5", "1"},
                {false, 20, "", "10"},
                {false, 21, "", "1"},
                {true, 21, "0", "1"},
                {false, 21, "", "0"},
                {false, 5, "", "0"},
                {true, 5, "1", "1"},
                {false, 5, "", "1"},
                {false, 23, "", "-1"},
                {true, 23, "4", "1"},
                {false, 23, "", "-1"},
                {false, 1, "", ""}});
  // The multiline box reads its limit of 10 but turns down the new one, which PLAIN took.
  Run("NOTES", {{false, 20, "", "10"}, {true, 20, "5", "0"}});
  // With a formatter behind the box, the 3 written to id 23 can be read back, unlike in PLAIN.
  Run("AMOUNT", {{true, 0, "7", "1"}, {false, 23, "", "-1"}, {true, 23, "3", "1"}, {false, 23, "", "3"}});
  // The 7 written through id 0 passes through the formatter, while the 12 of the resource was
  // shown as written. The expected text uses 0 as the last setting, so the later write of 3 to id
  // 23 leaves the shown text alone.
  EXPECT_EQ(Window<TextCtrl>("AMOUNT")->GetValue(), util::FormatterCurrency(false, false, 0).Format(util::Variant(7.0), nullptr));
}

TEST_F(InputItems, FlatButtonsChoicesAndToggles) {
  ASSERT_NE(Make(InBox(Object("FlatButton", "PICTURE", "<bitmap>red</bitmap><label>Go</label>") +
                       Object("FlatButton", "WORDS",
                              "<bitmap>nothing</bitmap><label>Words</label><font><size>20</size></font>") +
                       Object("FlatChoice", "PICK", "<bitmap>red</bitmap><label>First</label>") +
                       Object("FlatChoice", "EMPTY", "") +
                       Object("FlatToggleButton", "ON", "<label>On</label><checked>1</checked>") +
                       Object("FlatToggleButton", "OFF", "<label>Off</label><checked>true</checked>"))),
            nullptr);
  // The result is dropped on purpose: dialogs that came up while the windows were made are not
  // what this test checks.
  testsupport::TakeShownDialogs();
  auto* picture = Window<FlatButton>("PICTURE");
  auto* words = Window<FlatButton>("WORDS");
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(picture->GetBitmaps().normal.IsOk());
  EXPECT_FALSE(words->GetBitmaps().normal.IsOk());
  EXPECT_EQ(words->GetButtonFont().GetPointSize(), 20);
  EXPECT_EQ(words->GetMinSize(), words->CalcBestSize()) << "measured in the item's font";
  EXPECT_EQ(words->GetName(), "WORDS");
  // A copy, taken before the label changes, so that the width afterwards can show that the button
  // was measured again for the longer words.
  const wxSize before = words->GetMinSize();
  // Id 5 works in the opposite sense to IsEnabled: "1" disables the window and "0" in the next
  // table enables it again.
  Run("WORDS", {{true, 1, "Many more words", "1"}, {false, 1, "", "Many more words"}, {true, 5, "1", "1"}});
  EXPECT_GT(words->GetMinSize().x, before.x);
  EXPECT_FALSE(words->IsEnabled());
  Run("WORDS", {{true, 5, "0", "1"}});
  EXPECT_TRUE(words->IsEnabled());

  auto* pick = Window<FlatChoice>("PICK");
  ASSERT_NE(pick, nullptr);
  // The object's label and bitmap together become the one entry. EMPTY has neither and ends with
  // no entries.
  ASSERT_EQ(pick->GetEntries().size(), 1u);
  EXPECT_EQ(pick->GetEntries()[0].label, "First");
  EXPECT_TRUE(pick->GetEntries()[0].images.normal.IsOk());
  // Without a value of its own the choice answers with the object's name, "PICK", and not with the
  // label "First".
  Run("PICK", {{false, 0, "", "PICK"}, {false, 22, "d", "d"}, {false, 22, "", "PICK"}, {true, 5, "1", "1"}});
  EXPECT_FALSE(pick->IsEnabled());
  Run("EMPTY", {{false, 0, "", ""}, {false, 22, "", ""}});
  EXPECT_TRUE(Window<FlatChoice>("EMPTY")->GetEntries().empty());

  auto* on = Window<FlatToggleButton>("ON");
  auto* off = Window<FlatToggleButton>("OFF");
  ASSERT_NE(on, nullptr);
  ASSERT_NE(off, nullptr);
  EXPECT_TRUE(on->down);
  EXPECT_FALSE(off->down) << "only \"1\" starts it down";
  // A write is more generous than the resource: "true" pushes the button down here, though it did
  // not as the checked setting. "No" written through id 22 lets it up again.
  Run("OFF", {{false, 0, "", "0"},
              {true, 0, "true", "1"},
              {false, 0, "", "1"},
              {false, 22, "x", "x"},
              {true, 22, "No", "1"},
              {false, 22, "", "0"}});
  const wxSize small = off->GetMinSize();
  Run("OFF", {{true, 1, "A much longer label", "1"}, {false, 1, "", "A much longer label"}});
  EXPECT_GT(off->GetMinSize().x, small.x);
}

class TextSelection : public FormTest {};

TEST_F(TextSelection, OnlyATextBoxTakesASelection) {
  // Object already wraps each control in a sizer cell, so both can stand directly inside the box
  // sizer.
  RecordingForm* form = MakeForm(
      "<object class=\"wxPanel\" name=\"MAIN\"><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>" +
          Object("wxTextCtrl", "BOX", "<value>hello world</value>") +
          Object("FlatButton", "BUTTON", "<label>Go</label>") + "</object></object>",
      "MAIN", frame_);
  form->Show();
  frame_->Show();
  // The range counts from 0 and leaves out its end: in "hello world" the w is at 6 and the last
  // letter at 10, so 6 to 11 selects the five letters of "world".
  EXPECT_TRUE(form->SetTextSelection("BOX", 6, 11));
  auto* box = form->GetControl<TextCtrl>("BOX");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetStringSelection(), "world");
  // A control of another kind and a name that is not on the form both end in a plain false.
  EXPECT_FALSE(form->SetTextSelection("BUTTON", 0, 1));
  EXPECT_FALSE(form->SetTextSelection("MISSING", 0, 1));
}

}  // namespace
