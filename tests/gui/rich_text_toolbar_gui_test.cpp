// The rich text toolbar: its row of tools, the commands that edit the box, the dialogs it asks
// through its seams, and find and replace driven by the find dialog's events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/sizer.h>

#include "forms_fixture.h"
#include "gui/controls/file_dialog.h"
#include "gui/controls/rich_text.h"
#include "gui/controls/rich_text_toolbar.h"

namespace {

// Answers the toolbar's questions as the test says and records what was asked.
class AnsweringToolbar : public gui::RichTextToolbar {
 public:
  using RichTextToolbar::RichTextToolbar;

  wxString path;  // empty: the file dialog is cancelled
  int filter = 0;
  long percent = 100;
  std::function<void(wxRichTextAttr&)> style;  // null: the formatting dialog is cancelled
  std::vector<std::string> asked;

 protected:
  bool ChooseFile(wxFileDialog& dialog, wxString& chosen, int& filterIndex) override {
    asked.push_back(dialog.GetMessage().ToStdString());
    if (path.empty()) return false;
    chosen = path;
    filterIndex = filter;
    return true;
  }
  long AskImageScale() override {
    asked.push_back("scale");
    return percent;
  }
  bool EditStyle(wxRichTextFormattingDialog& dialog) override {
    asked.push_back("style");
    if (!style) return false;
    style(dialog.GetAttributes());
    return true;
  }
};

class ToolbarTest : public ::testing::Test {
 protected:
  ToolbarTest() : frame_(new wxFrame(nullptr, wxID_ANY, "toolbar")) {
    toolbar_ = new AnsweringToolbar(frame_, wxID_ANY);
    box_ = new gui::RichText(frame_, wxID_ANY, "", wxDefaultPosition, wxSize(300, 120), 0, wxDefaultValidator,
                             "text");
    toolbar_->SetRichText(box_);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    testsupport::TakeShownDialogs();
  }
  ~ToolbarTest() override {
    frame_->Destroy();
    Flush();
  }
  void Press(int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(toolbar_);
    toolbar_->GetEventHandler()->ProcessEvent(click);
  }
  std::vector<wxBitmapButton*> Buttons() {
    std::vector<wxBitmapButton*> buttons;
    for (wxSizerItem* item : toolbar_->GetSizer()->GetChildren())
      if (auto* button = dynamic_cast<wxBitmapButton*>(item->GetWindow())) buttons.push_back(button);
    return buttons;
  }
  long LeftIndent() {
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    box_->GetStyle(box_->GetInsertionPoint(), attr);
    return attr.GetLeftIndent();
  }
  bool BoldAt(long position) {
    wxRichTextAttr attr;
    box_->GetStyle(position, attr);
    return attr.GetFontWeight() == wxFONTWEIGHT_BOLD;
  }

  wxFrame* frame_;
  AnsweringToolbar* toolbar_;
  gui::RichText* box_;
  testsupport::TempDir dir_;
};

TEST_F(ToolbarTest, ToolNamesMakeTheRowOfButtons) {
  EXPECT_FALSE(toolbar_->IsThisEnabled()) << "a new toolbar is disabled";
  toolbar_->SetToolsEnabled(true);
  EXPECT_TRUE(toolbar_->IsThisEnabled());

  toolbar_->CreateTools("cut|copy|paste|space|undo|redo");
  const auto& items = toolbar_->GetSizer()->GetChildren();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_TRUE(items[3]->IsSpacer());
  EXPECT_EQ(items[3]->GetSize().x, 5);
  std::vector<int> ids;
  for (wxBitmapButton* button : Buttons()) ids.push_back(button->GetId());
  EXPECT_EQ(ids, (std::vector<int>{wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UNDO, wxID_REDO}));

  struct Case {
    const char* flags;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"bold||italic", {100, 101}},
      {"Bold|italic", {101}},
      {"less|more|save|open|find|image|spell", {109, 108, 112, 113, 114, 110, 111}},
      {"left|center|right|font|indent|underline|bold|bold", {103, 104, 105, 106, 107, 102, 100, 100}},
      {"", {}},
  };
  for (const Case& c : cases) {
    toolbar_->CreateTools(c.flags);
    std::vector<int> made;
    for (wxBitmapButton* button : Buttons()) made.push_back(button->GetId());
    EXPECT_EQ(made, c.ids) << c.flags;
    size_t children = 0;
    for (wxWindow* child : toolbar_->GetChildren()) children += dynamic_cast<wxBitmapButton*>(child) ? 1 : 0;
    EXPECT_EQ(children, c.ids.size()) << "a second run replaces the buttons of the first: " << c.flags;
  }
  toolbar_->CreateTools("italic|center");
  const auto buttons = Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->GetName(), "Italics");
  EXPECT_EQ(buttons[0]->GetToolTipText(), "Italics");
  EXPECT_EQ(buttons[1]->GetName(), "Align Centre");
}

TEST_F(ToolbarTest, IndentMovesInStepsOfTenMillimetres) {
  box_->WriteText("indented");
  box_->SetInsertionPoint(2);
  Press(108);
  EXPECT_EQ(LeftIndent(), 100);
  Press(108);
  EXPECT_EQ(LeftIndent(), 200);
  Press(109);
  EXPECT_EQ(LeftIndent(), 100);

  wxRichTextAttr half;
  half.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
  half.SetLeftIndent(50, 0);
  box_->SetStyle(wxRichTextRange(0, box_->GetLastPosition()), half);
  Press(109);
  EXPECT_EQ(LeftIndent(), 0) << "never below none";
  const int commands = static_cast<int>(box_->GetCommandProcessor()->GetCommands().GetCount());
  Press(109);
  EXPECT_EQ(LeftIndent(), 0);
  EXPECT_EQ(static_cast<int>(box_->GetCommandProcessor()->GetCommands().GetCount()), commands)
      << "nothing is applied at none";
}

TEST_F(ToolbarTest, EditFontAppliesToTheSelectionOrTheWholeText) {
  toolbar_->style = [](wxRichTextAttr& attr) { attr.SetFontWeight(wxFONTWEIGHT_BOLD); };
  box_->WriteText("alpha beta");
  box_->SetSelection(6, 10);
  Press(106);
  EXPECT_FALSE(BoldAt(1));
  EXPECT_TRUE(BoldAt(7));

  box_->SelectNone();
  Press(106);
  EXPECT_TRUE(BoldAt(1));
  EXPECT_TRUE(BoldAt(9));

  toolbar_->style = nullptr;
  box_->SetValue(util::Variant(L""));
  box_->WriteText("plain");
  Press(106);
  EXPECT_FALSE(BoldAt(2)) << "a cancelled dialog applies nothing";
}

TEST_F(ToolbarTest, InsertImageScalesOrInsertsNothing) {
  wxImage picture(400, 300);
  ASSERT_TRUE(picture.SaveFile((dir_.path() / "picture.png").string(), wxBITMAP_TYPE_PNG));
  dir_.Write("broken.png", "not an image");
  const auto images = [this] {
    std::vector<wxSize> sizes;
    auto* paragraph = dynamic_cast<wxRichTextParagraph*>(box_->GetBuffer().GetChildren().GetFirst()->GetData());
    for (auto node = paragraph->GetChildren().GetFirst(); node; node = node->GetNext())
      if (auto* image = dynamic_cast<wxRichTextImage*>(node->GetData())) {
        wxImage stored;
        image->GetImageBlock().Load(stored);
        sizes.push_back(stored.GetSize());
      }
    return sizes;
  };

  toolbar_->path.clear();
  Press(110);
  EXPECT_TRUE(images().empty()) << "file dialog cancelled";

  toolbar_->path = (dir_.path() / "picture.png").string();
  toolbar_->percent = -1;
  Press(110);
  EXPECT_TRUE(images().empty()) << "size prompt cancelled";

  toolbar_->path = (dir_.path() / "broken.png").string();
  toolbar_->percent = 50;
  Press(110);
  EXPECT_TRUE(images().empty()) << "unreadable file";
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty()) << "and no log box";

  toolbar_->path = (dir_.path() / "picture.png").string();
  Press(110);
  EXPECT_EQ(images(), (std::vector<wxSize>{wxSize(200, 150)}));
  EXPECT_EQ(toolbar_->asked.front(), "Choose a image to insert");
}

TEST_F(ToolbarTest, SaveAndOpenSetTheModifiedFlagOnlyWhenAFileWasUsed) {
  box_->WriteText("saved text");
  box_->DiscardEdits();
  toolbar_->path.clear();
  Press(112);
  Press(113);
  EXPECT_FALSE(box_->IsContentModified()) << "both dialogs cancelled";
  EXPECT_EQ(toolbar_->asked, (std::vector<std::string>{"Choose a save location", "Choose a filename"}));

  const std::string file = (dir_.path() / "note.xml").string();
  toolbar_->path = file;
  Press(112);
  EXPECT_TRUE(box_->IsContentModified());
  EXPECT_NE(testsupport::ReadFile(file).find("saved text"), std::string::npos);

  box_->SetValue(util::Variant(L""));
  wxArrayInt types;
  wxRichTextBuffer::GetExtWildcard(false, false, &types);
  toolbar_->filter = types.Index(wxRICHTEXT_TYPE_XML);
  ASSERT_NE(toolbar_->filter, wxNOT_FOUND);
  Press(113);
  EXPECT_EQ(box_->GetValue(), "saved text");
  EXPECT_TRUE(box_->IsContentModified());
}

TEST_F(ToolbarTest, SaveGoesThroughTheFrameworksFileDialog) {
  auto* plain = new gui::RichTextToolbar(frame_, wxID_ANY);
  plain->SetRichText(box_);
  box_->WriteText("through the dialog");
  wxString wildcard;
  gui::SetFileDialogAnswer([this, &wildcard](const VslFileDialog& dialog) {
    wildcard = dialog.GetWildcard();
    return wxString((dir_.path() / "note.2024").string());
  });
  wxCommandEvent click(wxEVT_BUTTON, 112);
  plain->GetEventHandler()->ProcessEvent(click);
  gui::SetFileDialogAnswer(nullptr);
  EXPECT_EQ(wildcard, wxRichTextBuffer::GetExtWildcard(false, true));
  // The unknown extension gets the first filter's, which also picks the handler.
  const wxString first = wildcard.AfterFirst('|').BeforeFirst('|').BeforeFirst(';').AfterFirst('.');
  EXPECT_NE(testsupport::ReadFile(dir_.path() / ("note.2024." + first.ToStdString())).find("through the dialog"),
            std::string::npos);
  EXPECT_TRUE(box_->IsContentModified());
}

TEST_F(ToolbarTest, WithoutABoxTheToolsDoNothing) {
  toolbar_->SetRichText(nullptr);
  toolbar_->path = (dir_.path() / "x.xml").string();
  for (int id : {106, 110, 112, 113, 114}) Press(id);
  EXPECT_TRUE(toolbar_->asked.empty());
  EXPECT_EQ(toolbar_->GetFindDialog(), nullptr);
}

// ---- Find and replace ----

class FindReplaceTest : public ToolbarTest {
 protected:
  void Send(wxEventType type, const wxString& find, int flags = 0, const wxString& replace = wxString()) {
    wxFindDialogEvent event(type, wxID_ANY);
    event.SetFindString(find);
    event.SetReplaceString(replace);
    event.SetFlags(flags);
    toolbar_->GetEventHandler()->ProcessEvent(event);
  }
  std::pair<long, long> Selected() {
    long from = 0, to = 0;
    box_->GetSelection(&from, &to);
    return {from, to};
  }
  std::vector<std::wstring> Messages() {
    std::vector<std::wstring> messages;
    for (const auto& d : testsupport::TakeShownDialogs()) {
      EXPECT_EQ(d.caption, L"Message");
      messages.push_back(d.message);
    }
    return messages;
  }
  void Open(const wxString& text) {
    box_->WriteText(text);
    box_->SetInsertionPoint(0);
    Press(114);
    ASSERT_NE(toolbar_->GetFindDialog(), nullptr);
  }
};

TEST_F(FindReplaceTest, FindRunsForwardAndWrapsRound) {
  struct Case {
    const char* name;
    int flags;
    std::vector<std::pair<long, long>> selections;
  };
  const Case cases[] = {
      {"any case", 0, {{0, 3}, {4, 7}, {8, 11}, {0, 3}}},
      {"match case", wxFR_MATCHCASE, {{4, 7}, {4, 7}}},
  };
  for (const Case& c : cases) {
    box_->SetValue(util::Variant(L""));
    if (toolbar_->GetFindDialog()) Press(114);
    Open("Cat cat CAT");
    for (size_t i = 0; i < c.selections.size(); ++i) {
      Send(i == 0 ? wxEVT_FIND : wxEVT_FIND_NEXT, "cat", c.flags);
      EXPECT_EQ(Selected(), c.selections[i]) << c.name << " step " << i;
    }
    EXPECT_TRUE(Messages().empty()) << c.name;
  }
  Send(wxEVT_FIND, "dog");
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"No more matches found."});
  Press(114);
  EXPECT_EQ(toolbar_->GetFindDialog(), nullptr) << "the button closes an open dialog";
}

TEST_F(FindReplaceTest, ReplaceChangesTheMatchAndSelectsTheNext) {
  Open("Cat cat CAT");
  Send(wxEVT_FIND, "cat");
  Send(wxEVT_FIND_REPLACE, "cat", 0, "dog");
  EXPECT_EQ(box_->GetValue(), "dog cat CAT");
  EXPECT_EQ(Selected(), std::make_pair(4L, 7L));
  Send(wxEVT_FIND_REPLACE, "cat", 0, "dog");
  Send(wxEVT_FIND_REPLACE, "cat", 0, "dog");
  EXPECT_EQ(box_->GetValue(), "dog dog dog");
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"No more matches found."});
  Send(wxEVT_FIND_REPLACE, "cat", 0, "dog");
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"No more matches found."});
}

TEST_F(FindReplaceTest, ReplaceAllReportsWhatItDid) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
    std::vector<std::wstring> messages;
  };
  const Case cases[] = {
      {"cat cat", "cat", "dog", "dog dog", {L"No more matches found.", L"2 replacements made."}},
      {"cat cat", "bird", "dog", "cat cat", {L"No replacements made."}},
      {"cat cat", "cat", "cats", "cats cats", {L"No more matches found.", L"2 replacements made."}},
      {"aaa", "a", "aa", "aaaaaa", {L"No more matches found.", L"3 replacements made."}},
      {"Cat CAT cat", "CAT", "Cat", "Cat Cat Cat", {L"No more matches found.", L"3 replacements made."}},
  };
  for (const Case& c : cases) {
    box_->SetValue(util::Variant(L""));
    box_->WriteText(c.text);
    box_->SetInsertionPoint(3);
    Send(wxEVT_FIND_REPLACE_ALL, c.find, 0, c.replacement);
    EXPECT_EQ(box_->GetValue(), c.result) << c.text << " / " << c.find;
    EXPECT_EQ(Messages(), c.messages) << c.text << " / " << c.find;
  }
}

TEST_F(FindReplaceTest, MatchesAfterAnImageAreSelectedAtTheirBufferPositions) {
  box_->WriteImage(wxImage(4, 4), wxBITMAP_TYPE_PNG, wxRichTextAttr());
  box_->WriteText("a cat");
  box_->SetInsertionPoint(0);
  Press(114);
  Send(wxEVT_FIND, "cat");
  EXPECT_EQ(box_->GetStringSelection(), "cat");
  EXPECT_EQ(Selected(), std::make_pair(3L, 6L));
  Send(wxEVT_FIND_REPLACE, "cat", 0, "dog");
  EXPECT_EQ(box_->GetValue().Right(5), "a dog");
}

}  // namespace
