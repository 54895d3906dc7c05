// The combo box between two neighbours: its value and edit button, completion and filtering,
// the key table of its text part, the popup's life and the kill-focus it reports.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "comp/data_source_manual.h"
#include "comp/data_source_view.h"
#include "control_fixture.h"
#include "gui/combo/list_selector.h"
#include "gui/combo/super_combo.h"
#include "gui/base/event_handlers.h"
#include "gui/list/super_list_box.h"
#include "loader_fixture.h"
#include "selector_rows.h"
#include "util/string_helpers.h"

namespace {

using namespace gui;

const wxColour kAdd(200, 30, 10);
const wxColour kEllipses(10, 30, 200);

// Records the characters handed to it.
class KeyWidget : public wxPanel {
 public:
  explicit KeyWidget(wxWindow* parent, std::vector<int>* keys) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(80, 50)) {
    Bind(wxEVT_CHAR, [keys](wxKeyEvent& event) { keys->push_back(event.GetKeyCode()); });
  }
};

// Completes typed text into a word; a key is the word's number.
class WordSelector : public ComboSelector {
 public:
  WordSelector(int* deleted = nullptr) : deleted_(deleted) {}
  ~WordSelector() override {
    if (deleted_) ++*deleted_;
  }
  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams&) override { return new KeyWidget(parent, &keys); }
  void ShowValue(wxWindow*, const wxString& value) override { shown.push_back(value.ToStdString()); }
  wxString GetDisplayText(const wxString& value) override {
    const auto found = words_.find(value.ToStdString());
    return found == words_.end() ? wxString() : wxString(found->second);
  }
  bool ParseText(const wxString& text, wxString& value, int*) override {
    if (text.empty()) {
      value.clear();
      return true;
    }
    for (const auto& [key, word] : words_) {
      if (wxString(word).Lower().StartsWith(text.Lower())) {
        value = key;
        return true;
      }
    }
    return false;
  }
  bool AutoCompletes() override { return autoCompletes; }

  bool autoCompletes = false;
  std::vector<int> keys;
  std::vector<std::string> shown;

 private:
  std::map<std::string, std::string> words_ = {{"1", "Abbey"}, {"2", "Able"}, {"3", "Baker"}};
  int* deleted_;
};

// Names beginning with the typed text, in any case.
bool BeginsWithTyped(util::DataSourceRowView& row, const std::wstring& text) {
  const std::wstring name = row.GetString(1);
  return util::CompareNoCase(name.c_str(), text.c_str(), text.size()) == 0 && name.size() >= text.size();
}

class ComboTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  ComboTest() {
    const auto archive = dir_.path() / "images.dat";
    EXPECT_TRUE(testzip::Write(archive, {{"add.png", PngBytes(kAdd)},
                                         {"ellipses.png", PngBytes(kEllipses)},
                                         {"down.png", PngBytes(wxColour(90, 90, 90))}}));
    util::RegisterDataFile(L"image", archive.wstring());
    frame_ = new wxFrame(nullptr, wxID_ANY, "combo", wxPoint(60, 60), wxSize(400, 300));
    panel_ = new wxPanel(frame_);
    sizer_ = new wxBoxSizer(wxVERTICAL);
    panel_->SetSizer(sizer_);
    before_ = watch_.Watch(new wxTextCtrl(panel_, wxID_ANY, "before"));
    sizer_->Add(before_, 0, wxEXPAND);
    // Navigation asked of the panel is recorded and goes no further.
    panel_->Bind(wxEVT_NAVIGATION_KEY, [this](wxNavigationKeyEvent& event) {
      std::string step = event.GetDirection() ? "forward" : "backward";
      if (event.IsWindowChange()) step += " window";
      navigations.push_back(step);
    });
    frame_->Show();
  }
  ~ComboTest() override {
    frame_->Destroy();
    Flush();
    util::ClearImages();
    util::CloseDataFiles();
    testsupport::TakeShownDialogs();
  }

  SuperCombo* Make(ComboSelector* selector, long style = wxMC_DROP | wxMC_EDIT, const wxString& value = "") {
    combo_ = new SuperCombo(panel_, wxID_ANY, value, wxSize(200, -1), style);
    sizer_->Add(combo_, 0, wxEXPAND);
    after_ = watch_.Watch(new wxTextCtrl(panel_, wxID_ANY, "after"));
    sizer_->Add(after_, 0, wxEXPAND);
    panel_->Layout();
    if (selector) combo_->SetSelector(selector);
    text_ = watch_.Watch(combo_->GetTextCtrl());
    combo_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
      if (event.GetId() == combo_->GetId()) ++textEvents;
      event.Skip();
    });
    combo_->Bind(EVT_SUPERCOMBO(), [this](wxCommandEvent& event) {
      if (dynamic_cast<SuperComboEvent*>(&event)) ++editEvents;
    });
    combo_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      if (event.GetEventObject() == combo_) ++killEvents;
      event.Skip();
    });
    // The combo acts on where the focus really is: its text box has it.
    if (selector) watch_.Focus(text_);
    Pump();
    textEvents = 0;
    return combo_;
  }
  // Runs what was posted and deferred, with nothing else of the toolkit.
  static void Pump() {
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessPendingEvents();
  }
  // A character as typed: the key first, then, when it went on, the native control's edit and
  // its text event.
  bool Type(wxChar c) {
    if (!SendKey(text_, wxEVT_CHAR, c)) return false;
    long from = 0, to = 0;
    text_->GetSelection(&from, &to);
    wxString text = text_->GetValue();
    if (c == WXK_BACK) {
      if (from == to && from > 0) --from;
      text = text.Left(from) + text.Mid(to);
    } else {
      text = text.Left(from) + c + text.Mid(to);
      ++from;
    }
    text_->ChangeValue(text);
    text_->SetInsertionPoint(from);
    wxCommandEvent changed(wxEVT_TEXT, text_->GetId());
    changed.SetEventObject(text_);
    changed.SetString(text);
    text_->GetEventHandler()->ProcessEvent(changed);
    return true;
  }
  void TypeText(const wxString& text) {
    for (wxChar c : text) Type(c);
  }
  std::string Selected() {
    long from = 0, to = 0;
    text_->GetSelection(&from, &to);
    return std::to_string(from) + "-" + std::to_string(to);
  }
  void Focus(wxWindow* window, wxWindow* to, wxEventType type) {
    wxFocusEvent event(type, window->GetId());
    event.SetEventObject(window);
    event.SetWindow(to);
    window->GetEventHandler()->ProcessEvent(event);
  }
  wxColour EditImage() {
    const wxImage image = combo_->GetEditButton()->GetBitmaps().normal.ConvertToImage();
    return wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1));
  }

  testsupport::TempDir dir_;
  FocusWatch watch_;
  wxFrame* frame_;
  wxPanel* panel_;
  wxBoxSizer* sizer_;
  wxTextCtrl* before_;
  wxTextCtrl* after_ = nullptr;
  SuperCombo* combo_ = nullptr;
  SuperComboTextCtrl* text_ = nullptr;
  std::vector<std::string> navigations;
  int textEvents = 0;
  int editEvents = 0;
  int killEvents = 0;
};

TEST_F(ComboTest, BuildsItsPartsAndWaitsForASelector) {
  Make(nullptr, wxMC_DROP | wxMC_EDIT | 0x1F000000L);
  EXPECT_EQ(combo_->GetName(), "panel");
  EXPECT_FALSE(combo_->HasFlag(0x1F000000L & ~wxBORDER_NONE));
  EXPECT_EQ(combo_->GetEditButton()->GetId(), 4310);
  EXPECT_EQ(combo_->GetDropButton()->GetId(), 4311);
  const int height = text_->GetSize().y;
  EXPECT_EQ(combo_->GetEditButton()->GetSize(), wxSize(static_cast<int>(height * 0.8), height));
  EXPECT_EQ(combo_->GetDropButton()->GetSize(), wxSize(static_cast<int>(height * 0.75), height));
  EXPECT_TRUE(combo_->IsValueRequired());
  // Without a selector the combo is disabled and shows its value itself.
  EXPECT_FALSE(combo_->IsThisEnabled());
  combo_->SetSelector(new WordSelector);
  EXPECT_TRUE(combo_->IsThisEnabled());
  EXPECT_TRUE(combo_->GetDropButton()->IsThisEnabled());
  combo_->SetReadOnly(true);
  EXPECT_FALSE(combo_->GetDropButton()->IsThisEnabled());
  EXPECT_TRUE(text_->IsReadOnlyLook());
  EXPECT_FALSE(text_->IsTextEditableByUser());
}

TEST_F(ComboTest, SetValueAnnouncesOnlyChangesAndKeepsARequiredValue) {
  Make(new WordSelector, wxMC_DROP, "1");
  EXPECT_EQ(text_->GetValue(), "Abbey");
  // The same value: no text event; a new one: exactly one.
  combo_->SetValue("1");
  Pump();
  EXPECT_EQ(textEvents, 0);
  combo_->SetValue("3");
  Pump();
  EXPECT_EQ(textEvents, 1);
  EXPECT_EQ(text_->GetValue(), "Baker");
  // A required value refuses the empty text; value and text stay.
  combo_->SetValue("");
  Pump();
  EXPECT_EQ(combo_->GetValue(), "3");
  EXPECT_EQ(text_->GetValue(), "Baker");
  EXPECT_EQ(textEvents, 1);
}

TEST_F(ComboTest, TheEditButtonOffersToAddUnlessTheValueReadsAsANumber) {
  Make(new WordSelector, wxMC_EDIT | wxMC_NO_LIMIT);
  combo_->SetItemName("customer");
  EXPECT_EQ(EditImage(), kAdd);
  const struct {
    const char* value;
    const wxColour& image;
    const char* tip;
  } steps[] = {
      {"5", kEllipses, "Edit this customer"},
      {"0", kAdd, "Add a new customer"},
      {"abc", kAdd, "Add a new customer"},  // from no value to no value: nothing changes
      {"7", kEllipses, "Edit this customer"},
      {"12", kEllipses, "Edit this customer"},
      {"", kAdd, "Add a new customer"},
  };
  for (const auto& step : steps) {
    combo_->SetValue(step.value);
    EXPECT_EQ(Rgb(EditImage()), Rgb(step.image)) << step.value;
    EXPECT_EQ(combo_->GetEditButton()->GetToolTipText(), step.tip) << step.value;
  }
}

TEST_F(ComboTest, TypingCompletesAtTheEndAndKeepsTheCaretInTheMiddle) {
  Make(new WordSelector, wxMC_DROP | wxMC_NO_LIMIT);
  TypeText("a");
  EXPECT_EQ(text_->GetValue(), "Abbey");
  EXPECT_EQ(Selected(), "1-5");
  EXPECT_EQ(combo_->GetValue(), "1");
  // The next letter replaces the completed part.
  TypeText("bl");
  EXPECT_EQ(text_->GetValue(), "Able");
  EXPECT_EQ(Selected(), "3-4");
  EXPECT_EQ(combo_->GetValue(), "2");
  Pump();
  EXPECT_EQ(textEvents, 3);
  // In the middle: the typed text stays, the caret stays, nothing is selected.
  combo_->SetValue("3");
  text_->SetInsertionPoint(1);
  Type('x');
  EXPECT_EQ(text_->GetValue(), "Bxaker");
  EXPECT_EQ(Selected(), "2-2");
  EXPECT_EQ(combo_->GetValue(), "3");
}

TEST_F(ComboTest, BackspaceOnACompletionTakesTheLetterBeforeIt) {
  auto* words = new WordSelector;
  words->autoCompletes = true;
  Make(words, wxMC_DROP | wxMC_NO_LIMIT);
  TypeText("ab");
  ASSERT_EQ(text_->GetValue(), "Abbey");
  ASSERT_EQ(Selected(), "2-5");
  Type(WXK_BACK);
  // "bbey" went, and "a" is completed again.
  EXPECT_EQ(text_->GetValue(), "Abbey");
  EXPECT_EQ(Selected(), "1-5");
  // Without auto-completion the deleted text stays deleted.
  words->autoCompletes = false;
  Type(WXK_BACK);
  EXPECT_EQ(text_->GetValue(), "A");
}

TEST_F(ComboTest, AFilteringListNarrowsToWhatPrecedesTheCaret) {
  util::DataSourceManual* names = Rows({{L"1", L"Abbey"}, {L"2", L"Able"}, {L"3", L"Baker"}, {L"4", L"Abacus"}});
  auto* selector = new SuperListSelector(names, L"id", L"name", 0, 1.0);
  selector->SetOwnsSource(true);
  selector->SetFilterFunction(BeginsWithTyped);
  Make(selector, wxMC_DROP | wxMC_NOT_MANDATORY, "3");
  // A filtering selector opens its popup when the text box gets the focus.
  auto* list = dynamic_cast<SuperList*>(combo_->GetPopupWidget());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(text_->GetValue(), "Baker");
  text_->ChangeValue("");
  TypeText("ab");
  EXPECT_EQ(selector->GetDisplayView()->GetRowCount(), 3);
  Type('l');
  EXPECT_EQ(selector->GetDisplayView()->GetRowCount(), 1);
  // Typed text is taken as it is; no text event in the filtering case.
  EXPECT_EQ(text_->GetValue(), "abl");
  Pump();
  EXPECT_EQ(textEvents, 0);
  // A navigation key has the host handle its text: the matching row is selected and, at the
  // end of the text, its display text completed.
  SendKey(text_, wxEVT_CHAR, WXK_DOWN);
  EXPECT_EQ(list->GetSelectedKey(), "2");
  EXPECT_EQ(text_->GetValue(), "Able");
  EXPECT_EQ(Selected(), "3-4");
  // What precedes the caret filters.
  text_->SetInsertionPoint(1);
  Type('b');
  EXPECT_EQ(text_->GetValue(), "Abble");
  EXPECT_EQ(selector->GetDisplayView()->GetRowCount(), 3);
  // Emptied: every row, none selected, and the value goes as none is required.
  text_->SelectAll();
  Type(WXK_BACK);
  EXPECT_EQ(selector->GetDisplayView()->GetRowCount(), 4);
  EXPECT_EQ(list->GetSelectedKey(), "");
  EXPECT_EQ(combo_->GetValue(), "");
}

TEST_F(ComboTest, KeysWithThePopupClosed) {
  Make(new WordSelector, wxMC_DROP | wxMC_EDIT, "1");
  const struct {
    int key;
    int modifiers;
    const char* step;
  } moves[] = {
      {WXK_TAB, wxMOD_NONE, "forward"},   {WXK_TAB, wxMOD_SHIFT, "backward"}, {WXK_RETURN, wxMOD_NONE, "forward"},
      {WXK_DOWN, wxMOD_NONE, "forward"},  {WXK_UP, wxMOD_NONE, "backward"},
  };
  for (const auto& move : moves) {
    navigations.clear();
    EXPECT_FALSE(SendKey(text_, wxEVT_CHAR, move.key, move.modifiers)) << move.key;
    EXPECT_EQ(navigations, std::vector<std::string>{move.step}) << move.key;
    // Down does not open the popup.
    EXPECT_EQ(combo_->GetPopup(), nullptr);
  }
  // Page keys reach the native control.
  EXPECT_TRUE(SendKey(text_, wxEVT_CHAR, WXK_PAGEDOWN));
  EXPECT_TRUE(SendKey(text_, wxEVT_CHAR, WXK_HOME, wxMOD_CONTROL));
  // F10 and the edit button post one event each.
  EXPECT_FALSE(SendKey(text_, wxEVT_CHAR, WXK_F10));
  Pump();
  EXPECT_EQ(editEvents, 1);
  wxCommandEvent click(wxEVT_BUTTON, SuperCombo::kEditButtonId);
  click.SetEventObject(combo_->GetEditButton());
  combo_->GetEditButton()->GetEventHandler()->ProcessEvent(click);
  Pump();
  EXPECT_EQ(editEvents, 2);
}

TEST_F(ComboTest, KeysWithThePopupOpen) {
  auto* words = new WordSelector;
  Make(words, wxMC_DROP | wxMC_EDIT, "1");
  // F9 opens and closes.
  EXPECT_FALSE(SendKey(text_, wxEVT_CHAR, WXK_F9));
  ASSERT_NE(combo_->GetPopup(), nullptr);
  EXPECT_EQ(words->shown, std::vector<std::string>{"1"});
  Pump();
  EXPECT_FALSE(SendKey(text_, wxEVT_CHAR, WXK_F9));
  EXPECT_EQ(combo_->GetPopup(), nullptr);
  Pump();
  // Navigation keys go to the widget; Tab and Return then close the popup and move on.
  SendKey(text_, wxEVT_CHAR, WXK_F9);
  Pump();
  SendKey(text_, wxEVT_CHAR, WXK_DOWN);
  SendKey(text_, wxEVT_CHAR, WXK_PAGEUP);
  SendKey(text_, wxEVT_CHAR, WXK_END, wxMOD_CONTROL);
  EXPECT_NE(combo_->GetPopup(), nullptr);
  EXPECT_TRUE(navigations.empty());
  navigations.clear();
  SendKey(text_, wxEVT_CHAR, WXK_TAB, wxMOD_SHIFT);
  EXPECT_EQ(combo_->GetPopup(), nullptr);
  EXPECT_TRUE(navigations.empty());
  Pump();
  EXPECT_EQ(navigations, std::vector<std::string>{"backward"});
  navigations.clear();
  SendKey(text_, wxEVT_CHAR, WXK_F9);
  Pump();
  ASSERT_NE(combo_->GetPopup(), nullptr);
  SendKey(text_, wxEVT_CHAR, WXK_RETURN);
  EXPECT_EQ(combo_->GetPopup(), nullptr);
  Pump();
  EXPECT_EQ(navigations, std::vector<std::string>{"forward"});
  EXPECT_EQ(words->keys, (std::vector<int>{WXK_DOWN, WXK_PAGEUP, WXK_END, WXK_TAB, WXK_RETURN}));
  // F10 closes the open popup first, then posts one event.
  SendKey(text_, wxEVT_CHAR, WXK_F9);
  Pump();
  ASSERT_NE(combo_->GetPopup(), nullptr);
  SendKey(text_, wxEVT_CHAR, WXK_F10);
  EXPECT_EQ(combo_->GetPopup(), nullptr);
  Pump();
  EXPECT_EQ(editEvents, 1);
}

TEST_F(ComboTest, EscapeRestoresTheRememberedValueAndClosesThePopup) {
  Make(new WordSelector, wxMC_DROP, "1");
  combo_->SetValue("2", false, 0, true);
  combo_->SetValue("3");
  SendKey(text_, wxEVT_CHAR, WXK_F9);
  Pump();
  ASSERT_NE(combo_->GetPopup(), nullptr);
  SendKey(text_, wxEVT_CHAR, WXK_ESCAPE);
  EXPECT_EQ(combo_->GetValue(), "2");
  EXPECT_EQ(text_->GetValue(), "Able");
  EXPECT_EQ(combo_->GetPopup(), nullptr);
}

TEST_F(ComboTest, ANonEditableBoxSwallowsCharacters) {
  Make(new WordSelector, wxMC_DROP, "1");
  EXPECT_TRUE(SendKey(text_, wxEVT_CHAR, 'x'));
  text_->SetEditable(false);
  EXPECT_FALSE(SendKey(text_, wxEVT_CHAR, 'x'));
  EXPECT_EQ(text_->GetValue(), "Abbey");
}

TEST_F(ComboTest, OpensAndClosesAgainAndAgain) {
  auto* words = new WordSelector;
  Make(words, wxMC_DROP, "2");
  for (int round = 0; round < 6; ++round) {
    combo_->TogglePopup();
    ASSERT_NE(combo_->GetPopup(), nullptr) << round;
    EXPECT_TRUE(combo_->IsBusy());
    // Busy until the deferred step: a second toggle does nothing.
    combo_->TogglePopup();
    EXPECT_NE(combo_->GetPopup(), nullptr);
    Pump();
    EXPECT_FALSE(combo_->IsBusy());
    combo_->TogglePopup();
    EXPECT_EQ(combo_->GetPopup(), nullptr) << round;
    Pump();
    Flush();
  }
  EXPECT_EQ(words->shown.size(), 6u);
  // Resizing the combo wider widens an open popup.
  combo_->TogglePopup();
  combo_->SetSize(combo_->GetSize().x + 100, combo_->GetSize().y);
  EXPECT_EQ(combo_->GetPopup()->GetSize().x, combo_->GetSize().x);
}

TEST_F(ComboTest, DestroyedWithItsStepPendingAndItsPopupOpen) {
  int deleted = 0;
  Make(new WordSelector(&deleted), wxMC_DROP, "2");
  combo_->TogglePopup();
  ASSERT_NE(combo_->GetPopup(), nullptr);
  combo_->SetValue("3");
  combo_->Destroy();
  combo_ = nullptr;
  Pump();
  Flush();
  EXPECT_EQ(deleted, 1);
}

TEST_F(ComboTest, ASelectorReplacedWhileThePopupIsOpenGoesWithThePopup) {
  int deleted = 0;
  Make(new WordSelector(&deleted), wxMC_DROP, "2");
  combo_->TogglePopup();
  ASSERT_NE(combo_->GetPopup(), nullptr);
  combo_->SetSelector(new WordSelector(&deleted));
  EXPECT_EQ(combo_->GetPopup(), nullptr);
  EXPECT_EQ(deleted, 0);
  Pump();
  Flush();
  EXPECT_EQ(deleted, 1);
  // Without a popup the old selector goes at once.
  combo_->SetSelector(new WordSelector(&deleted));
  EXPECT_EQ(deleted, 2);
}

TEST_F(ComboTest, OneKillFocusWhenTheFocusLeavesNoneAmongItsParts) {
  Make(new WordSelector, wxMC_DROP | wxMC_EDIT, "1");
  combo_->TogglePopup();
  Pump();
  ASSERT_NE(combo_->GetPopup(), nullptr);
  // Among its parts and its popup, and a kill focus that names no window while the focus stays.
  for (wxWindow* to : {static_cast<wxWindow*>(combo_->GetDropButton()), static_cast<wxWindow*>(combo_->GetEditButton()),
                       combo_->GetPopupWidget(), static_cast<wxWindow*>(combo_->GetPopup()),
                       static_cast<wxWindow*>(nullptr)}) {
    Focus(text_, to, wxEVT_KILL_FOCUS);
    Pump();
  }
  EXPECT_EQ(killEvents, 0);
  ASSERT_NE(combo_->GetPopup(), nullptr);
  // Really leaving: one event, and the popup closes.
  watch_.Focus(after_);
  Pump();
  EXPECT_EQ(killEvents, 1);
  EXPECT_EQ(combo_->GetPopup(), nullptr);
}

TEST_F(ComboTest, AKillFocusNamingNoWindowIsDecidedByWhereTheFocusWent) {
  Make(new WordSelector, wxMC_DROP, "1");
  // The real move is kept from the text box; the toolkit's unnamed one comes instead.
  auto* blocker = new BlockingEventHandler(text_);
  watch_.Focus(after_);
  delete blocker;
  Focus(text_, nullptr, wxEVT_KILL_FOCUS);
  EXPECT_EQ(killEvents, 0);
  Pump();
  EXPECT_EQ(killEvents, 1);
  Pump();
  EXPECT_EQ(killEvents, 1);
}

}  // namespace
