// The rich text box: values in and out as rich-text XML, the subreport rule, keys, images that
// keep their resolution, the windowless box, and the spell check over its content.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "control_fixture.h"
#include "forms_fixture.h"
#include "gui/controls/rich_text.h"
#include "spell_fixture.h"

namespace {

// Keeps the texts in memory, so a test can plant an entry under a known id and have a box load it
// by that number.
class TestStore : public gui::RichTextStore {
 public:
  // For an unknown id the caller's string is left untouched and only the result tells of the
  // failure.
  bool Load(int id, wxString& xml) override {
    const auto found = texts.find(id);
    if (found == texts.end()) return false;
    xml = found->second;
    return true;
  }
  bool Save(const wxString& xml, int& id) override {
    // An id of 0 or below asks for a new number, which goes back through the reference: the first
    // is 40, then 41. A positive id is kept and its text overwritten.
    if (id <= 0) id = next++;
    texts[id] = xml;
    return true;
  }
  std::map<int, wxString> texts;
  int next = 40;
};

// Lays the windowless box's buffer out at a width, as a list cell does before measuring.
void LayOut(gui::RichText& box, int width) {
  // A single pixel is enough, because the bitmap only gives the DC a device to measure on; nothing
  // is painted.
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  wxRichTextDrawingContext context(&box.GetBuffer());
  const wxRect area(0, 0, width, 10000);
  // The width is fixed and the height follows the content, so text wraps at the given width.
  box.GetBuffer().Layout(dc, context, area, area, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
}

// Hands the key to the box's OnKey; whether the event was let through to the base control.
bool KeyTo(gui::RichText* box, int code, int modifiers, wxEventType type) {
  wxKeyEvent event(type);
  event.m_keyCode = code;
  event.SetControlDown(modifiers & wxMOD_CONTROL);
  event.SetShiftDown(modifiers & wxMOD_SHIFT);
  event.SetAltDown(modifiers & wxMOD_ALT);
  event.SetEventObject(box);
  // OnKey is called directly instead of through event dispatch, so the skip flag shows the
  // decision of this one handler. A new event starts out unskipped.
  box->OnKey(event);
  return event.GetSkipped();
}

class RichTextTest : public ::testing::Test {
 protected:
  RichTextTest() : frame_(new wxFrame(nullptr, wxID_ANY, "rich")) {
    auto* panel = new wxPanel(frame_);
    before_ = new wxTextCtrl(panel, wxID_ANY, "before", wxPoint(0, 0));
    box_ = new gui::RichText(panel, wxID_ANY, "", wxPoint(0, 40), wxSize(300, 120), 0, wxDefaultValidator, "text");
    after_ = new wxTextCtrl(panel, wxID_ANY, "after", wxPoint(0, 170));
    // Image handlers are global to the process, so the PNG one is added only if an earlier test
    // has not done so. wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    // Dialogs recorded earlier are dropped so that the counts in a test cover only its own.
    testsupport::TakeShownDialogs();
  }
  ~RichTextTest() override {
    // The store pointer is global and the tests point it at a local object, which is already gone
    // when this destructor runs.
    gui::SetRichTextStore(nullptr);
    frame_->Destroy();
    Flush();
  }
  // The XML of a box holding the paragraphs.
  wxString XmlOf(std::initializer_list<const char*> paragraphs) {
    gui::RichText box(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    bool first = true;
    for (const char* paragraph : paragraphs) {
      // The break goes between paragraphs only, so three strings give exactly three paragraphs and
      // no empty one at either end.
      if (!first) box.Newline();
      box.WriteText(paragraph);
      first = false;
    }
    return box.GetXml();
  }
  bool Key(int code, int modifiers = wxMOD_NONE, wxEventType type = wxEVT_KEY_DOWN) {
    return KeyTo(box_, code, modifiers, type);
  }

  wxFrame* frame_;
  wxTextCtrl* before_;
  gui::RichText* box_;
  wxTextCtrl* after_;
};

TEST_F(RichTextTest, SetValueClearsLoadsXmlOrRefusesOtherText) {
  const wxString xml = XmlOf({"hello there"});
  TestStore store;
  // The store knows id 7 only, which makes 8 the unknown one.
  store.texts[7] = xml;
  struct Case {
    const char* name;
    util::Variant value;
    bool withStore;
    const char* shown;
    // 0 after an empty or refused value, -1 after XML passed in directly, and the id itself after
    // a load from the store.
    int contentId;
    bool errorBox;
  };
  const Case cases[] = {
      {"empty", util::Variant(L""), false, "", 0, false},
      {"zero text", util::Variant(L"0"), false, "", 0, false},
      {"Int zero", util::Variant(0), false, "", 0, false},
      {"plain text", util::Variant(L"abc"), false, "", 0, true},
      {"text before the XML", util::Variant((L"junk " + xml).ToStdWstring()), false, "hello there", -1, false},
      {"a stored id", util::Variant(L"7"), true, "hello there", 7, false},
      {"an unknown id", util::Variant(L"8"), true, "", 0, true},
      {"an id without a store", util::Variant(L"7"), false, "", 0, true},
  };
  for (const Case& c : cases) {
    gui::RichText box(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    // Old text is put in first, so a case that expects an empty box proves that the box was
    // cleared, even when the new value is refused.
    box.WriteText("old");
    // Set for each case, because the same value "7" loads with a store and is refused without one.
    gui::SetRichTextStore(c.withStore ? &store : nullptr);
    box.SetValue(c.value);
    EXPECT_EQ(box.GetValue(), c.shown) << c.name;
    EXPECT_EQ(box.GetContentId(), c.contentId) << c.name;
    // Loading does not count as an edit, whether it succeeds or fails.
    EXPECT_FALSE(box.IsContentModified()) << c.name;
    const auto dialogs = testsupport::TakeShownDialogs();
    // This has to be an ASSERT, as dialogs[0] is read below.
    ASSERT_EQ(dialogs.size(), c.errorBox ? 1u : 0u) << c.name;
    if (c.errorBox) {
      EXPECT_EQ(dialogs[0].caption, L"Error Loading Rich Text");
      EXPECT_EQ(dialogs[0].message, L"There was an error encountered while loading the Rich Text from XML.");
    }
  }
}

TEST_F(RichTextTest, SaveToStoreKeepsTheNumber) {
  TestStore store;
  gui::SetRichTextStore(&store);
  box_->WriteText("kept");
  // -1 requests a new number, and the test store hands out 40 first.
  EXPECT_EQ(box_->SaveToStore(-1), 40);
  EXPECT_EQ(box_->GetContentId(), 40);
  gui::RichText other(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
  other.SetValue(util::Variant(L"40"));
  EXPECT_EQ(other.GetValue(), "kept");
}

TEST_F(RichTextTest, GetXmlSplitsOffTheFirstSubreportMarkerOnly) {
  const wxString marker = "!subreport!=sub(1,2)!subreport!";
  const wxString alone = "<paragraph><text>" + marker + "</text></paragraph>";

  box_->WriteText("Total: " + marker + " end");
  // The edit flag is cleared here, so that finding it set after GetXml can only come from the
  // split.
  box_->DiscardEdits();
  wxString xml = box_->GetXml();
  // The expected text closes the paragraph before the marker, gives the marker one of its own and
  // opens another for the rest.
  EXPECT_NE(xml.find("</text></paragraph><paragraph><text>" + marker + "</text></paragraph><paragraph><text>"),
            wxString::npos)
      << xml;
  EXPECT_TRUE(box_->IsContentModified());
  EXPECT_EQ(box_->GetValue(), "Total: " + marker + " end") << "the box keeps its content";

  // The second marker must stay inside the text after the first, so only one paragraph begins with
  // a marker.
  box_->SetValue(util::Variant(XmlOf({"a " + marker + " b !subreport!=sub(3,4)!subreport! c"}).ToStdWstring()));
  xml = box_->GetXml();
  // Counts the paragraphs whose text starts with a marker; searching on from at + 1 keeps the loop
  // from finding the same one again.
  size_t split = 0;
  for (size_t at = xml.find("<paragraph><text>!subreport!"); at != wxString::npos;
       at = xml.find("<paragraph><text>!subreport!", at + 1))
    ++split;
  EXPECT_EQ(split, 1u) << xml;

  // Here the marker already has its own paragraph, so there is nothing to split and the edit flag
  // that loading cleared stays clear.
  const wxString lone = XmlOf({"before", marker.c_str(), "after"});
  box_->SetValue(util::Variant(lone.ToStdWstring()));
  const wxString again = box_->GetXml();
  EXPECT_NE(again.find(">" + marker + "<"), wxString::npos) << again;
  EXPECT_FALSE(box_->IsContentModified()) << "a marker standing alone is left as it is";
}

TEST_F(RichTextTest, GetXmlKeepsUndoCaretAndSelection) {
  box_->WriteText("abc");
  box_->WriteText("def");
  // The selection spans both pieces of text, so a caret or range reset by GetXml would show.
  box_->SetSelection(1, 4);
  const wxString xml = box_->GetXml();
  EXPECT_NE(xml.find("abcdef"), wxString::npos);
  long from = 0, to = 0;
  box_->GetSelection(&from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 4);
  ASSERT_TRUE(box_->CanUndo());
  // Undo must take back something the user wrote, not find an empty history or a step that leaves
  // the text unchanged.
  box_->Undo();
  EXPECT_NE(box_->GetValue(), "abcdef");
}

TEST_F(RichTextTest, TheWindowlessBoxLoadsAndMeasures) {
  // The default constructor creates no window; such a box works through its buffer alone.
  gui::RichText empty;
  EXPECT_TRUE(empty.IsWindowless());
  EXPECT_EQ(empty.GetContentHeight(), 0) << "never laid out";
  empty.SetValue(util::Variant(L""));
  LayOut(empty, 200);
  EXPECT_EQ(empty.GetContentHeight(), 0) << "an empty paragraph has no lines worth measuring";

  gui::RichText one;
  one.SetValue(util::Variant(XmlOf({"one line"}).ToStdWstring()));
  EXPECT_EQ(one.GetBuffer().GetText(), "one line");
  // Loading does not lay the text out, so the height stays 0 until a layout at some width has run.
  EXPECT_EQ(one.GetContentHeight(), 0) << "not yet laid out";
  LayOut(one, 200);
  const int single = one.GetContentHeight();
  EXPECT_GT(single, 0);

  gui::RichText three;
  three.SetValue(util::Variant(XmlOf({"one", "two", "three"}).ToStdWstring()));
  LayOut(three, 200);
  // Compared with twice the single height instead of three times, which leaves room for rounding
  // and paragraph spacing.
  EXPECT_GT(three.GetContentHeight(), 2 * single);
  auto* last = dynamic_cast<wxRichTextParagraph*>(three.GetBuffer().GetChildren().GetLast()->GetData());
  ASSERT_NE(last, nullptr);
  const wxRichTextLine* line = last->GetLines().back();
  // The content height is the bottom of the last line. A line's position is relative to its
  // paragraph, so the paragraph's own y is added; space below that line is not counted.
  EXPECT_EQ(three.GetContentHeight(), last->GetPosition().y + line->GetPosition().y + line->GetSize().y);
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

TEST_F(RichTextTest, ImagesCarryTheirResolutionThroughXml) {
  wxImage image(8, 6);
  image.SetRGB(wxRect(0, 0, 8, 6), 200, 30, 10);
  box_->WriteImage(image, wxBITMAP_TYPE_PNG, wxRichTextAttr());
  const wxString plain = box_->GetXml();
  EXPECT_EQ(plain.find("DPI"), wxString::npos) << "not drawn yet";

  // The XML without a resolution goes into a windowless box, where the layout gives the image a
  // device to take one from.
  gui::RichText drawn;
  drawn.SetValue(util::Variant(plain.ToStdWstring()));
  LayOut(drawn, 200);
  gui::RichTextImage* shown = nullptr;
  auto* paragraph = dynamic_cast<wxRichTextParagraph*>(drawn.GetBuffer().GetChildren().GetFirst()->GetData());
  for (auto node = paragraph->GetChildren().GetFirst(); node; node = node->GetNext())
    if (auto* found = dynamic_cast<gui::RichTextImage*>(node->GetData())) shown = found;
  ASSERT_NE(shown, nullptr) << "images load as RichTextImage";
  // 1 is what these tests regard as no resolution yet.
  ASSERT_NE(shown->GetDpi(), 1);
  const wxString exported = drawn.GetXml();
  EXPECT_NE(exported.find("DPI"), wxString::npos) << exported;

  gui::RichText imported;
  imported.SetValue(util::Variant(exported.ToStdWstring()));
  // The import is not laid out, so both numbers checked here, the buffer's property and the
  // image's own, must come from the XML.
  ASSERT_TRUE(imported.GetBuffer().GetProperties().HasProperty("DPI"));
  EXPECT_EQ(imported.GetBuffer().GetProperties().GetPropertyLong("DPI"), shown->GetDpi());
  auto* again = dynamic_cast<wxRichTextParagraph*>(imported.GetBuffer().GetChildren().GetFirst()->GetData());
  int dpi = 0;
  for (auto node = again->GetChildren().GetFirst(); node; node = node->GetNext())
    if (auto* found = dynamic_cast<gui::RichTextImage*>(node->GetData())) dpi = found->GetDpi();
  EXPECT_EQ(dpi, shown->GetDpi());
}

// Images written into the box (the toolbar's Insert Image) become RichTextImages with the first
// GetXml, inside tables too, and so export their resolution once drawn; the undo history stays.
TEST_F(RichTextTest, GetXmlTurnsTheBoxsOwnImagesIntoRichTextImages) {
  wxImage image(8, 6);
  image.SetRGB(wxRect(0, 0, 8, 6), 200, 30, 10);
  box_->WriteImage(image, wxBITMAP_TYPE_PNG, wxRichTextAttr());
  wxRichTextTable* table = box_->WriteTable(1, 1);
  ASSERT_NE(table, nullptr);
  // The focus object decides where WriteImage inserts, so the second image lands in the table
  // cell. The focus then goes back to the buffer.
  box_->SetFocusObject(table->GetCell(0, 0));
  box_->WriteImage(image, wxBITMAP_TYPE_PNG, wxRichTextAttr());
  box_->SetFocusObject(&box_->GetBuffer());
  // Walks the object tree with an explicit stack, so images in nested containers such as table
  // cells are found too. It is run anew for each check because GetXml replaces the image objects,
  // and pointers collected before that may no longer be valid.
  const auto images = [this] {
    std::vector<wxRichTextImage*> found;
    std::vector<wxRichTextCompositeObject*> open{&box_->GetBuffer()};
    while (!open.empty()) {
      wxRichTextCompositeObject* composite = open.back();
      open.pop_back();
      for (auto node = composite->GetChildren().GetFirst(); node; node = node->GetNext()) {
        if (auto* one = dynamic_cast<wxRichTextImage*>(node->GetData())) found.push_back(one);
        if (auto* inner = dynamic_cast<wxRichTextCompositeObject*>(node->GetData())) open.push_back(inner);
      }
    }
    return found;
  };
  ASSERT_EQ(images().size(), 2u);
  const wxString first = box_->GetXml();
  EXPECT_EQ(first.find("DPI"), wxString::npos) << "not drawn yet";
  for (wxRichTextImage* one : images()) EXPECT_NE(dynamic_cast<gui::RichTextImage*>(one), nullptr);
  // The replacement must not cost the user the undo steps for the image and the table.
  EXPECT_TRUE(box_->CanUndo());
  // Laying out the same box, with no reload in between, is what gives its images a resolution.
  LayOut(*box_, 300);
  for (wxRichTextImage* one : images()) {
    auto* own = dynamic_cast<gui::RichTextImage*>(one);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->GetDpi(), 1) << "laid out on a device";
  }
  EXPECT_NE(box_->GetXml().find("DPI"), wxString::npos) << "no need to load the text again";
}

TEST_F(RichTextTest, F2SelectsAllThenGoesToTheEnd) {
  box_->WriteText("some text");
  // The caret starts inside the text, so neither the selection nor the final position can be left
  // over from writing.
  box_->SetInsertionPoint(2);
  EXPECT_TRUE(Key(WXK_F2));
  EXPECT_EQ(box_->GetStringSelection(), "some text");
  // With everything selected, the second press drops the selection and puts the caret at the end.
  EXPECT_TRUE(Key(WXK_F2));
  EXPECT_FALSE(box_->HasSelection());
  EXPECT_EQ(box_->GetInsertionPoint(), box_->GetLastPosition());
  // One physical key press produces a key-down and then a character event; if both toggled, every
  // press would undo itself.
  EXPECT_TRUE(Key(WXK_F2, wxMOD_NONE, wxEVT_CHAR)) << "the character event that follows does not toggle back";
  EXPECT_FALSE(box_->HasSelection());
}

TEST_F(RichTextTest, PageKeysMayTravelUpToFiveParents) {
  wxKeyEvent event(wxEVT_KEY_DOWN);
  event.m_keyCode = WXK_PAGEDOWN;
  box_->OnKey(event);
  // Key events do not propagate to parents by default. StopPropagation returns the level it
  // replaces, so this reads back what OnKey set.
  EXPECT_EQ(event.StopPropagation(), 5);
}

TEST_F(RichTextTest, TheReadOnlyLookGreysABoxWithoutAColourOfItsOwn) {
  // The expected grey comes from the system settings, as it depends on the desktop theme.
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
  box_->WriteText("fixed");
  box_->SetReadOnly(true);
  EXPECT_FALSE(box_->IsEditable());
  EXPECT_FALSE(box_->AcceptsFocus());
  EXPECT_EQ(box_->GetBackgroundColour(), grey);
  EXPECT_FALSE(Key('a', wxMOD_NONE, wxEVT_CHAR)) << "no key reaches the base control";
  EXPECT_FALSE(Key(WXK_F7)) << "F7 does nothing in a read-only box";
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
  box_->SetReadOnly(false);
  EXPECT_TRUE(box_->IsEditable());
  EXPECT_EQ(box_->GetBackgroundColour(), grey) << "switching off keeps the colour";

  // A colour set beforehand takes precedence over the read-only grey.
  const wxColour own(10, 120, 30);
  gui::RichText coloured(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
  coloured.SetBackgroundColour(own);
  coloured.SetReadOnly(true);
  EXPECT_EQ(coloured.GetBackgroundColour(), own);
  // The call still returns true although the colour is left as it was.
  EXPECT_TRUE(coloured.SetBackgroundColour(*wxRED));
  EXPECT_EQ(coloured.GetBackgroundColour(), own) << "a read-only box keeps its colour";
}

TEST_F(RichTextTest, F7WithoutSpellCheckDoesNothing) {
  box_->WriteText("Hello wrold");
  box_->SetSpellCheck(false);
  // Unskipped means the key is used up: F7 neither opens the spell check nor goes on to the base
  // control.
  EXPECT_FALSE(Key(WXK_F7));
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

// Keys that move the focus out of the box, with the real keyboard focus.
class RichTextKeysTest : public ::testing::Test {
 protected:
  RichTextKeysTest() : frame_(new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(50, 50), wxSize(400, 300))) {
    auto* panel = new wxPanel(frame_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    // Creation order is the tab order in wx, so the box must be created between its two neighbours
    // for the focus to have somewhere to go on either side.
    before_ = watch_.Watch(new wxTextCtrl(panel, wxID_ANY, "before"));
    box_ = watch_.Watch(
        new gui::RichText(panel, wxID_ANY, "", wxDefaultPosition, wxSize(300, 120), 0, wxDefaultValidator, "text"));
    after_ = watch_.Watch(new wxTextCtrl(panel, wxID_ANY, "after"));
    for (wxWindow* window : {static_cast<wxWindow*>(before_), static_cast<wxWindow*>(box_),
                             static_cast<wxWindow*>(after_)})
      sizer->Add(window, 0, wxEXPAND);
    // The frame has to be shown, since hidden windows cannot take the keyboard focus.
    frame_->Show();
    frame_->Layout();
    // Two paragraphs make the first and last lines differ: carets 2 and 3 lie within the ten
    // characters of the first, and the last position is in the second.
    box_->WriteText("first line");
    box_->Newline();
    box_->WriteText("second");
  }
  ~RichTextKeysTest() override {
    frame_->Destroy();
    Flush();
  }
  bool Key(int code, int modifiers = wxMOD_NONE) { return KeyTo(box_, code, modifiers, wxEVT_KEY_DOWN); }

  wxFrame* frame_;
  FocusWatch watch_;
  wxTextCtrl* before_;
  gui::RichText* box_;
  wxTextCtrl* after_;
};

TEST_F(RichTextKeysTest, KeysMoveOutAtTheEdgesWithoutModifiers) {
  const long end = box_->GetLastPosition();
  struct Case {
    const char* name;
    int code;
    int modifiers;
    long caret;
    const char* focus;
    // Left and right are passed on to the base control even when they move the focus, while up and
    // down are used up when they do.
    bool skipped;
  };
  const Case cases[] = {
      {"right at the end", WXK_RIGHT, wxMOD_NONE, end, "after", true},
      {"right inside", WXK_RIGHT, wxMOD_NONE, 3, "box", true},
      {"right at the end with shift", WXK_RIGHT, wxMOD_SHIFT, end, "box", true},
      {"left at the start", WXK_LEFT, wxMOD_NONE, 0, "before", true},
      {"left at the start with ctrl", WXK_LEFT, wxMOD_CONTROL, 0, "box", true},
      {"up on the first line", WXK_UP, wxMOD_NONE, 2, "before", false},
      {"up on the second line", WXK_UP, wxMOD_NONE, end, "box", true},
      {"down on the last line", WXK_DOWN, wxMOD_NONE, end, "after", false},
      {"down on the first line", WXK_DOWN, wxMOD_NONE, 2, "box", true},
      {"down on the last line with alt", WXK_DOWN, wxMOD_ALT, end, "box", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_->SetReadOnly(false);
    // An earlier case may have moved the focus away, so each one puts it back before placing the
    // caret.
    watch_.Focus(box_);
    box_->SetInsertionPoint(c.caret);
    EXPECT_EQ(Key(c.code, c.modifiers), c.skipped);
    const std::string focus = c.focus;
    EXPECT_EQ(watch_.Focused(), focus == "before" ? static_cast<wxWindow*>(before_)
                                : focus == "after" ? static_cast<wxWindow*>(after_)
                                                   : static_cast<wxWindow*>(box_));
  }
}

TEST_F(RichTextKeysTest, AReadOnlyBoxStillMovesTheFocusButPassesNoKeyOn) {
  // The focus is set first because a read-only box no longer accepts it.
  watch_.Focus(box_);
  box_->SetReadOnly(true);
  box_->SetInsertionPoint(box_->GetLastPosition());
  // From the last line the focus moves on as in an editable box, and the key is not passed to the
  // base control.
  EXPECT_FALSE(Key(WXK_DOWN));
  EXPECT_EQ(watch_.Focused(), after_);
  EXPECT_FALSE(Key('A')) << "nor does a letter reach the base control";
}

class RichTextSpellTest : public SpellFixture {};

TEST_F(RichTextSpellTest, CheckSpellingLeavesTheClipboardAsItWas) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "rich");
  auto* box = new gui::RichText(frame, wxID_ANY, "", wxDefaultPosition, wxSize(300, 100), 0, wxDefaultValidator,
                                "text");
  box->WriteText("Keep this wrold text");
  ASSERT_TRUE(wxTheClipboard->Open());
  // The clipboard takes ownership of the data object.
  wxTheClipboard->SetData(new wxTextDataObject("on the clipboard"));
  wxTheClipboard->Close();

  // The first callable starts the check and the second works the spell form that it opens.
  Drive(
      [box] {
        box->CheckSpelling();
        return 0;
      },
      [](gui::SpellChecker& form) {
        Choose(form, L"world");
        Click(form, "BTN_REPLACE");
      });
  // The word was replaced in the box, so the clipboard is examined after a check that really
  // changed text.
  EXPECT_EQ(box->GetValue(), "Keep this world text");
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject data;
  EXPECT_TRUE(wxTheClipboard->GetData(data));
  wxTheClipboard->Close();
  EXPECT_EQ(data.GetText(), "on the clipboard");
  frame->Destroy();
}

TEST_F(RichTextSpellTest, OnlyTheSelectionIsChecked) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "rich");
  auto* box = new gui::RichText(frame, wxID_ANY, "", wxDefaultPosition, wxSize(300, 100), 0, wxDefaultValidator,
                                "text");
  box->WriteText("Frist wrold last");
  // "Frist " takes six characters, so 6 to 11 covers exactly the five letters of "wrold".
  box->SetSelection(6, 11);
  Drive(
      [box] {
        box->CheckSpelling();
        return 0;
      },
      [](gui::SpellChecker& form) {
        // The form is given the selected word alone, without the text around it.
        EXPECT_EQ(Context(form)->GetValue(), "wrold");
        Choose(form, L"world");
        Click(form, "BTN_REPLACE");
      });
  // The misspelt "Frist" outside the selection stays as it is, and the replacement lands in the
  // right place within the whole text.
  EXPECT_EQ(box->GetValue(), "Frist world last");
  frame->Destroy();
}

}  // namespace
