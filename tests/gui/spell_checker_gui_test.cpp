// The spell-check dialog built from the real "maint.xrc", driven from inside its modal loop.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "control_fixture.h"
#include "gui/controls/rich_text.h"
#include "spell_fixture.h"

namespace {

using Dialogs = std::vector<testsupport::ShownDialog>;

bool Shows(const Dialogs& dialogs, const std::wstring& caption, const std::wstring& message = L"") {
  for (const auto& d : dialogs)
    if (d.caption == caption && (message.empty() || d.message.find(message) != std::wstring::npos)) return true;
  return false;
}

class SpellCheckerTest : public SpellFixture {};

TEST_F(SpellCheckerTest, OpensAtTheMisspeltWordInItsContextAndIgnoreFinishes) {
  std::wstring text = L"Hello wrold. Fine words here";
  const int result = CheckText(text, [](gui::SpellChecker& form) {
    EXPECT_EQ(Context(form)->GetValue(), "Hello wrold") << "the full stop ends the context";
    EXPECT_EQ(Selection(form), std::make_pair(6L, 11L));
    EXPECT_TRUE(Enabled(form, "BTN_IGNORE") && Enabled(form, "BTN_IGNORE_ALL") && Enabled(form, "BTN_ADD"));
    EXPECT_FALSE(Enabled(form, "BTN_REPLACE") || Enabled(form, "BTN_REPLACE_ALL"));
    auto* list = form.GetControl<gui::SuperList>("LST_SUGGESTIONS");
    ASSERT_NE(list->GetDataSource(), nullptr);
    EXPECT_GT(list->GetDataSource()->GetRowCount(), 0);
    EXPECT_EQ(list->GetSelectedKey(), "") << "no suggestion is chosen at first";
    Click(form, "BTN_IGNORE");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text, L"Hello wrold. Fine words here");
  const Dialogs dialogs = testsupport::TakeShownDialogs();
  EXPECT_TRUE(Shows(dialogs, L"Spell Check"));
  EXPECT_TRUE(Shows(dialogs, L"Spell check", L"Finished checking spelling"));
}

TEST_F(SpellCheckerTest, CancelAndEscapeGiveTwoAndKeepTheText) {
  const std::function<void(gui::SpellChecker&)> ways[] = {
      [](gui::SpellChecker& form) { Click(form, "BTN_CANCEL"); },
      [](gui::SpellChecker& form) {
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(form.GetWindow());
        form.GetWindow()->GetEventHandler()->ProcessEvent(escape);
      },
  };
  for (const auto& stop : ways) {
    std::wstring text = L"Hello wrold.";
    const int result = CheckText(text, [&stop](gui::SpellChecker& form) {
      Choose(form, L"world");
      stop(form);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(text, L"Hello wrold.");
    EXPECT_FALSE(Shows(testsupport::TakeShownDialogs(), L"Spell check")) << "no finish message";
  }
}

TEST_F(SpellCheckerTest, NothingToCorrectGivesZeroWithoutAWindow) {
  for (const std::wstring original : {L"Hello world.", L"  ", L"123 456"}) {
    std::wstring text = original;
    EXPECT_EQ((new gui::SpellChecker(nullptr, &text))->ShowModal(), 0);
    EXPECT_EQ(text, original);
    const Dialogs dialogs = testsupport::TakeShownDialogs();
    EXPECT_FALSE(Shows(dialogs, L"Spell Check")) << "the dialog never showed";
    EXPECT_TRUE(Shows(dialogs, L"Spell check", L"Finished checking spelling"));
  }
}

TEST_F(SpellCheckerTest, ASuggestionGoesIntoTheContextAndReplaceWritesItBack) {
  std::wstring text = L"Say: Hello wrold now. Done";
  const int result = CheckText(text, [](gui::SpellChecker& form) {
    Choose(form, L"world");
    EXPECT_EQ(Context(form)->GetValue(), "Hello world now");
    EXPECT_EQ(Selection(form), std::make_pair(6L, 11L));
    EXPECT_TRUE(Enabled(form, "BTN_REPLACE") && Enabled(form, "BTN_REPLACE_ALL"));
    Click(form, "BTN_REPLACE");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text, L"Say: Hello world now. Done");
}

TEST_F(SpellCheckerTest, AHandEditEnablesReplaceOnly) {
  std::wstring text = L"Hello wrold.";
  const int result = CheckText(text, [](gui::SpellChecker& form) {
    Context(form)->Replace(6, 11, "planet");
    EXPECT_TRUE(Enabled(form, "BTN_REPLACE"));
    EXPECT_FALSE(Enabled(form, "BTN_REPLACE_ALL"));
    Click(form, "BTN_REPLACE");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text, L"Hello planet.");
}

TEST_F(SpellCheckerTest, IgnoreStopsAtTheNextOccurrenceAndIgnoreAllDoesNot) {
  std::wstring text = L"wrold, wrold, wrold";
  int stops = 0;
  CheckText(text, [&stops](gui::SpellChecker& form) {
    ++stops;
    Click(form, "BTN_IGNORE");
    ++stops;
    EXPECT_EQ(Context(form)->GetValue(), "wrold") << "the second occurrence";
    EXPECT_EQ(form.GetText(), L"wrold, wrold, wrold");
    Click(form, "BTN_IGNORE_ALL");
  });
  EXPECT_EQ(stops, 2);
  EXPECT_TRUE(Shows(testsupport::TakeShownDialogs(), L"Spell check", L"Finished checking spelling"));
}

TEST_F(SpellCheckerTest, AddSavesTheWordToThePersonalListAtOnce) {
  std::wstring text = L"Ask Zorblaxt today.";
  EXPECT_EQ(CheckText(text, [](gui::SpellChecker& form) { Click(form, "BTN_ADD"); }), 1);
  EXPECT_NE(testsupport::ReadFile(dir_.path() / "personal.pws").find("Zorblaxt"), std::string::npos);
  // A later dialog accepts it.
  std::wstring again = L"Zorblaxt";
  EXPECT_EQ((new gui::SpellChecker(nullptr, &again))->ShowModal(), 0);
}

TEST_F(SpellCheckerTest, ReplaceAllChangesWholeWordsOnly) {
  std::wstring text = L"teh cat, tehxyz and teh dog";
  const int result = CheckText(text, [](gui::SpellChecker& form) {
    Choose(form, L"the");
    Click(form, "BTN_REPLACE_ALL");
    // On after the replaced word: the longer word is the next stop, untouched.
    EXPECT_EQ(Context(form)->GetValue(), "tehxyz and the dog");
    EXPECT_EQ(Selection(form), std::make_pair(0L, 6L));
    Click(form, "BTN_IGNORE");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text, L"the cat, tehxyz and the dog");
}

TEST_F(SpellCheckerTest, TextBeyondAsciiSelectsAndReplacesTheRightWord) {
  std::wstring text = L"\u20ac5 \u2014 wrold \u00e0 la";
  const int result = CheckText(text, [](gui::SpellChecker& form) {
    const wxString context = Context(form)->GetValue();
    const long at = static_cast<long>(context.find("wrold"));
    ASSERT_NE(at, static_cast<long>(wxString::npos));
    EXPECT_EQ(Selection(form), std::make_pair(at, at + 5));
    Choose(form, L"world");
    Click(form, "BTN_REPLACE");
    if (form.GetWindow() && wxStaticCast(form.GetWindow(), wxDialog)->IsModal()) Click(form, "BTN_OK");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text, L"\u20ac5 \u2014 world \u00e0 la");
}

TEST_F(SpellCheckerTest, OkReplacesTheChosenSuggestionFirst) {
  std::wstring text = L"Hello wrold and wrold.";
  EXPECT_EQ(CheckText(text,
                      [](gui::SpellChecker& form) {
                        Choose(form, L"world");
                        Click(form, "BTN_OK");
                      }),
            1);
  EXPECT_EQ(text, L"Hello world and wrold.");
}

TEST_F(SpellCheckerTest, WithoutASpellerItSaysWhyAndChangesNothing) {
  util::GetSpellCheckSettings().language = "xx_NOWHERE";
  std::wstring text = L"Hello wrold.";
  EXPECT_EQ((new gui::SpellChecker(nullptr, &text))->ShowModal(), 0);
  EXPECT_EQ(text, L"Hello wrold.");
  const Dialogs dialogs = testsupport::TakeShownDialogs();
  EXPECT_TRUE(Shows(dialogs, L"Spell check", L"Spell checking is unavailable: "));
  EXPECT_FALSE(Shows(dialogs, L"Spell check", L"Finished checking spelling"));
}

TEST_F(SpellCheckerTest, AMissingResourceGivesZeroAndADebugLine) {
  const std::string lacking = "<object class=\"wxDialog\" name=\"SPELL_CHECKER\"><object class=\"wxBoxSizer\">"
                              "<object class=\"sizeritem\"><object class=\"wxTextCtrl\" name=\"TXT_CONTEXT\"/>"
                              "</object></object></object>";
  const std::string other = "<object class=\"wxDialog\" name=\"OTHER\"/>";
  for (const std::string& objects : {std::string(), other, lacking}) {
    util::ClearSearchPaths();
    if (!objects.empty()) {
      WriteResource("res/maint.xrc", objects);
      util::AddSearchPath(L"panel", (dir_.path() / "res").wstring());
    }
    testsupport::DebugLines lines;
    std::wstring text = L"Hello wrold.";
    EXPECT_EQ((new gui::SpellChecker(nullptr, &text))->ShowModal(), 0) << objects;
    EXPECT_EQ(text, L"Hello wrold.");
    bool told = false;
    for (const auto& line : lines.Lines()) told = told || line.find(L"SpellChecker") != std::wstring::npos;
    EXPECT_TRUE(told) << objects;
    Flush();
  }
}

TEST_F(SpellCheckerTest, DocumentModeKeepsTheNodesPassedBeforeCancel) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "rich");
  auto* box = new gui::RichText(frame, wxID_ANY, "", wxDefaultPosition, wxSize(300, 200), 0, wxDefaultValidator,
                                "text");
  box->WriteText("Frist line here.");
  box->Newline();
  box->WriteText("Second wrold.");
  box->SelectNone();
  box->SetCaretPosition(-1);
  const wxString before = box->GetValue();
  int stops = 0;
  Drive(
      [box] {
        box->CheckSpelling();
        return 0;
      },
      [&stops](gui::SpellChecker& form) {
        ++stops;
        Choose(form, L"First");
        Click(form, "BTN_REPLACE");
        ++stops;
        EXPECT_EQ(Context(form)->GetValue(), "Second wrold") << "the next text node";
        Click(form, "BTN_CANCEL");
      });
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(box->GetValue(), "First line here.\nSecond wrold.");
  EXPECT_EQ(box->GetNumberOfLines(), 2);
  box->Undo();
  EXPECT_EQ(box->GetValue(), before) << "the check is one undo step";
  frame->Destroy();
}

TEST_F(SpellCheckerTest, F7InATextBoxAppliesTheResultUnlessReadOnly) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "text");
  auto* box = new gui::TextCtrl(frame, wxID_ANY, "Hello wrold.", wxDefaultPosition, wxDefaultSize, 0, 0, "text");
  Drive(
      [box] {
        SendKey(box, wxEVT_CHAR, WXK_F7);
        return 0;
      },
      [](gui::SpellChecker& form) {
        EXPECT_FALSE(Context(form)->GetSpellCheck()) << "F7 in the context box opens no second dialog";
        Choose(form, L"world");
        Click(form, "BTN_REPLACE");
      });
  EXPECT_EQ(box->GetValue(), "Hello world.");
  testsupport::TakeShownDialogs();

  box->SetValue("Hello wrold.");
  box->SetReadOnly(true);
  SendKey(box, wxEVT_CHAR, WXK_F7);
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
  EXPECT_EQ(box->GetValue(), "Hello wrold.");
  frame->Destroy();
}

}  // namespace
