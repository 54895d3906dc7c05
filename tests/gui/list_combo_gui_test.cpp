// Combo cells: opening and closing by the drop button and F9, keys that reach the popup's widget,
// completion and raw values, the second button's event, and one real list popup placed under its
// cell (the placement itself is the popup placement's, tested with it).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "gui/combo/calendar_selector.h"
#include "gui/combo/list_selector.h"
#include "gui/list/list_cells.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_combo.h"

namespace {

using gui::SuperList;
using gui::SuperListBox;
using gui::SuperListColumn;
using gui::SuperListField;
using gui::ThinControlCombo;
using util::Variant;

// What the stub selector saw.
struct SelectorLog {
  std::vector<int> chars;  // key codes of the char events its widget received
  // The values handed to ShowValue, in order: keys such as "3", not the names shown in the cell.
  std::vector<wxString> shown;
  // Grows with every CreateWidget call, which lets a test tell a new widget from a reused one.
  int widgets = 0;
};

// Keys 1, 2, 3 name Apple, Apricot and Banana; a typed text completes to the first name it begins.
class StubSelector : public gui::ComboSelector {
 public:
  // The log is only borrowed. It belongs to the fixture and has to outlive the selector and its
  // widgets.
  explicit StubSelector(SelectorLog* log) : log_(log) {}
  wxWindow* CreateWidget(wxWindow* parent, const gui::WidgetParams& params) override {
    ++log_->widgets;
    // The combo has to pass the row among the parameters, and every opening with this selector
    // checks it.
    EXPECT_EQ(params.count(L"row"), 1u);
    auto* widget = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(120, 80));
    // Records the keys that the combo passes on to its open popup. The handler refers to this
    // selector, so the selector must exist as long as the widget receives events.
    widget->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) { log_->chars.push_back(event.GetKeyCode()); });
    return widget;
  }
  void ShowValue(wxWindow*, const wxString& value) override { log_->shown.push_back(value); }
  wxString GetDisplayText(const wxString& value) override {
    auto found = Names().find(value);
    // An unknown key gives an empty text, which is what the raw value test needs to see a
    // difference. Comparing the two iterators is valid because Names() returns the same map each
    // time.
    return found == Names().end() ? wxString() : found->second;
  }
  // Ignores case and takes the first match in key order. The text "ap" gives key "1" for Apple
  // with the caret at 2, and "apr" gives key "2" for Apricot with the caret at 3. Without a match
  // it returns false and leaves value and caret untouched.
  bool ParseText(const wxString& text, wxString& value, int* caret) override {
    if (text.empty()) return false;
    for (const auto& [key, name] : Names()) {
      if (!name.Lower().StartsWith(text.Lower())) continue;
      value = key;
      if (caret) *caret = static_cast<int>(text.length());
      return true;
    }
    return false;
  }

 private:
  static const std::map<wxString, wxString>& Names() {
    // The map is sorted by key, so Apple is tried before Apricot; the typing test depends on this
    // order.
    static const std::map<wxString, wxString> names = {{"1", "Apple"}, {"2", "Apricot"}, {"3", "Banana"}};
    return names;
  }
  SelectorLog* log_;
};

class StubComboHandler : public gui::SuperListFieldHandler {
 public:
  StubComboHandler(int kind, bool raw, SelectorLog* log) : kind_(kind), raw_(raw), log_(log) {}
  // A copy keeps the same log pointer, so whichever copy of the handler creates the control, its
  // selector reports to the fixture's log.
  SuperListFieldHandler* Clone() const override { return new StubComboHandler(*this); }
  gui::ThinControl* CreateControl(SuperListField& field, gui::ThinContainer* container) override {
    gui::ThinControl* made = gui::CreateThinControl(kind_, container, field.GetKey(), false, nullptr, 0, 0);
    // The control is made the usual way first and then given the stub selector. A kind that yields
    // no combo is returned unchanged.
    if (auto* combo = dynamic_cast<ThinControlCombo*>(made)) combo->SetSelector(new StubSelector(log_), raw_);
    return made;
  }

 private:
  int kind_;
  bool raw_;
  SelectorLog* log_;
};

class ListComboTest : public ::testing::Test {
 protected:
  ListComboTest()
      : overlay_("GTK_OVERLAY_SCROLLING", "0"),
        frame_(new wxFrame(nullptr, wxID_ANY, "combos", wxPoint(0, 0), wxSize(500, 300))) {
    // The "fruit" column holds keys, not names: row 0 has "3" for Banana and row 1 has "1" for
    // Apple.
    source_ = new util::DataSourceManual(std::vector<util::DataSourceField>{
        {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"fruit", util::VariantString}});
    source_->AddRow({Variant(1), Variant(std::wstring(L"first")), Variant(std::wstring(L"3"))});
    source_->AddRow({Variant(2), Variant(std::wstring(L"second")), Variant(std::wstring(L"1"))});
    frame_->Bind(wxEVT_COMMAND_LEFT_CLICK, [this](wxCommandEvent& event) { clicks_.push_back(event.GetInt()); });
  }
  ~ListComboTest() override {
    // The frame and the windows in it go here, before the members, because the handlers and stub
    // selectors still point to clicks_ and log_.
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  // Name, then the combo column (field id 1) with the stub selector.
  void MakeList(int kind, bool raw = false) {
    list_ = new SuperList(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    list_->SetDataSource(source_, "id", true);
    SuperListField fruit(source_, L"fruit", 0, L"", kind, true, 0);
    // The handler must be set before the field is put into its column below, so that the column's
    // field has it as well.
    fruit.handler = std::make_unique<StubComboHandler>(kind, raw, &log_);
    list_->SetColumns({SuperListColumn("Name", SuperListField(source_, L"name"), 0, 150),
                       SuperListColumn("Fruit", fruit, 0, 200)});
    frame_->Show();
    // Gives the focus to the combo cell of row 0, so that Combo() has a control to return and keys
    // reach it.
    Body()->FocusCell(0, 1);
  }

  SuperListBox* Body() const { return list_->GetListBox(); }
  // Returns null when no cell has the focus or the focused control is not a combo, so the tests
  // check it before use.
  ThinControlCombo* Combo() const {
    return dynamic_cast<ThinControlCombo*>(Body()->GetCellContainer()->GetFocusedControl());
  }
  wxRect Cell(int row) const {
    wxRect cell;
    gui::ThinContainerListBox* cells = Body()->GetCellContainer();
    // "0001" is the key of the control for field id 1, the combo column. The rectangle is asked
    // from the container, so the tests follow the real layout.
    cells->GetControlRect(cell, cells->GetControl("0001", row, 0), row, 0, nullptr);
    return cell;
  }
  // A point inside a cell, x pixels left of its right edge.
  wxPoint FromRight(int row, int x) const { return wxPoint(Cell(row).GetRight() - x, Cell(row).y + 4); }
  // The tests aim by the distance from the cell's right edge: 8 pixels hit the drop button, 24 the
  // second button where there is one, and 100 the text.
  void Press(const wxPoint& at) { SendMouse(Body(), wxEVT_LEFT_DOWN, at); }
  void Release(const wxPoint& at) { SendMouse(Body(), wxEVT_LEFT_UP, at); }
  // Characters, Back and Delete come as char events, other keys as key-down events.
  void Key(int code, int modifiers = wxMOD_NONE) {
    // Letters, Back (8) and Delete (127) are below 128, while keys such as WXK_F9 and WXK_DOWN
    // have codes above 300, so one comparison separates the two kinds of event.
    SendKey(Body(), code < 128 ? wxEVT_CHAR : wxEVT_KEY_DOWN, code, modifiers);
  }

  testsupport::ScopedEnv overlay_;
  wxFrame* frame_;
  util::DataSourceManual* source_;
  SuperList* list_ = nullptr;
  SelectorLog log_;
  std::vector<int> clicks_;
};

// Follows one combo through a full click, a second click, a press that is released elsewhere and
// two F9 keys, checking after each whether the popup is open.
TEST_F(ListComboTest, TheDropButtonAndF9OpenAndClose) {
  MakeList(gui::kThinCombo);
  ThinControlCombo* combo = Combo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->state.text, "Banana") << "the selector's text for the value";

  Press(FromRight(0, 8));
  EXPECT_FALSE(combo->IsPopupOpen()) << "a press alone opens nothing";
  Release(FromRight(0, 8));
  ASSERT_TRUE(combo->IsPopupOpen());
  EXPECT_EQ(log_.widgets, 1);
  EXPECT_EQ(log_.shown, std::vector<wxString>{"3"}) << "the widget shows the value";
  Press(FromRight(0, 8));
  Release(FromRight(0, 8));
  EXPECT_FALSE(combo->IsPopupOpen()) << "the button toggles";

  // Pressed on the button, released over the text: nothing.
  Press(FromRight(0, 8));
  Release(FromRight(0, 100));
  EXPECT_FALSE(combo->IsPopupOpen());

  Key(WXK_F9);
  EXPECT_TRUE(combo->IsPopupOpen());
  Key(WXK_F9);
  EXPECT_FALSE(combo->IsPopupOpen());
  // One widget for the opening by mouse and one for the opening by F9: each opening makes a new
  // one.
  EXPECT_EQ(log_.widgets, 2);
}

TEST_F(ListComboTest, UpAndDownReachTheOpenWidget) {
  MakeList(gui::kThinCombo);
  ThinControlCombo* combo = Combo();
  ASSERT_NE(combo, nullptr);
  Key(WXK_DOWN);
  EXPECT_TRUE(log_.chars.empty()) << "no popup, no widget";
  Key(WXK_F9);
  ASSERT_TRUE(combo->IsPopupOpen());
  Key(WXK_DOWN);
  Key(WXK_UP);
  Key(WXK_PAGEDOWN);
  Key(WXK_END, wxMOD_CONTROL);
  Key(WXK_END);  // without Ctrl the text has it
  // Five keys were sent after the opening and four arrived. WXK_END is there once, from the press
  // with Ctrl; the plain one moved the caret to the end of the text, as the next check shows.
  EXPECT_EQ(log_.chars, (std::vector<int>{WXK_DOWN, WXK_UP, WXK_PAGEDOWN, WXK_END}));
  EXPECT_EQ(combo->state.caret, static_cast<int>(combo->state.text.length()));
  Key(WXK_F9);
}

// Typing a letter completes the name and selects the added part from anchor to caret, so the next
// letter replaces it. After "a" the text is "Apple" with 1 to 5 selected; "p" turns that into
// "Ap", which completes to "Apple" with 2 to 5 selected.
TEST_F(ListComboTest, TypingCompletesAndBackspaceDoesNot) {
  MakeList(gui::kThinCombo);
  ThinControlCombo* combo = Combo();
  ASSERT_NE(combo, nullptr);
  const struct {
    int code;
    const char* text;
    int anchor, caret;
    const char* value;
  } steps[] = {
      {'a', "Apple", 1, 5, "1"},
      {'p', "Apple", 2, 5, "1"},
      {'r', "Apricot", 3, 7, "2"},
      {WXK_BACK, "Apr", 3, 3, "2"},
  };
  // The steps build on each other. The first letter replaces the whole "Banana", and Back removes
  // the selected "icot" of "Apricot", leaving "Apr" without completing it again, while the value
  // stays "2".
  for (const auto& step : steps) {
    Key(step.code);
    EXPECT_EQ(combo->state.text, step.text) << step.code;
    EXPECT_EQ(combo->state.anchor, step.anchor) << step.code;
    EXPECT_EQ(combo->state.caret, step.caret) << step.code;
    EXPECT_EQ(combo->value.ToString(), wxString(step.value).ToStdWstring()) << step.code;
  }
  // Leaving the cell writes the chosen key.
  Body()->FocusCell(1, 1);
  // The arguments are the field and then the row, so this reads "fruit" of row 0. The key is
  // stored, not the "Apr" left in the cell.
  EXPECT_EQ(source_->GetValue(2, 0).ToString(), L"2");
}

// Runs the same input with raw values off and on. Both store the typed "x"; they differ only in
// how a stored value unknown to the selector is shown afterwards.
TEST_F(ListComboTest, RawValuesKeepWhatWasTyped) {
  for (const bool raw : {false, true}) {
    MakeList(gui::kThinCombo, raw);
    ThinControlCombo* combo = Combo();
    ASSERT_NE(combo, nullptr);
    Key('x');
    EXPECT_EQ(combo->value.ToString(), L"x") << "no match: the typed text";
    Body()->FocusCell(1, 1);
    EXPECT_EQ(source_->GetValue(2, 0).ToString(), L"x") << raw;
    // A value the selector has no text for shows itself only with raw values.
    auto* shown = dynamic_cast<ThinControlCombo*>(Body()->GetCellContainer()->PrepareControl("0001", 0, 0, nullptr));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->state.text, raw ? "x" : "") << raw;
    list_->Destroy();
    // Row 0 holds "x" by now, so the next round gets new data that starts from "3" again.
    source_ = new util::DataSourceManual(std::vector<util::DataSourceField>{
        {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"fruit", util::VariantString}});
    source_->AddRow({Variant(1), Variant(std::wstring(L"first")), Variant(std::wstring(L"3"))});
    source_->AddRow({Variant(2), Variant(std::wstring(L"second")), Variant(std::wstring(L"x"))});
  }
  // The source made at the end of the last round was never given to a list, so nothing else would
  // delete it.
  delete source_;
}

TEST_F(ListComboTest, TheSecondButtonSendsOneEvent) {
  MakeList(gui::kThinComboEdit);
  ThinControlCombo* combo = Combo();
  ASSERT_NE(dynamic_cast<gui::ThinControlComboEdit*>(combo), nullptr);
  Press(FromRight(0, 24));
  Release(FromRight(0, 24));
  // The button's event may still be queued after the release, so the queue is emptied before
  // clicks_ is read.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(clicks_, std::vector<int>{0});
  EXPECT_FALSE(combo->IsPopupOpen());
  // Pressed on the second button, released on the text: no event.
  Press(FromRight(0, 24));
  Release(FromRight(0, 100));
  wxTheApp->ProcessPendingEvents();
  // Nothing clears clicks_ in between, so a size of 1 means that only the first click was
  // reported.
  EXPECT_EQ(clicks_.size(), 1u);
  // The drop button still opens the popup.
  Press(FromRight(0, 8));
  Release(FromRight(0, 8));
  EXPECT_TRUE(combo->IsPopupOpen());
  Key(WXK_F9);
}

TEST_F(ListComboTest, ARealListPopupOpensUnderTheCellAndCloses) {
  frame_->Show();
  auto* fruits = new util::DataSourceManual(
      std::vector<util::DataSourceField>{{L"key", util::VariantString}, {L"label", util::VariantString}});
  fruits->AddRow({Variant(std::wstring(L"1")), Variant(std::wstring(L"Apple"))});
  fruits->AddRow({Variant(std::wstring(L"3")), Variant(std::wstring(L"Banana"))});
  list_ = new SuperList(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
  list_->SetDataSource(source_, "id", true);
  gui::SuperListFieldCombo fruit(source_, L"fruit", 0, L"", gui::kThinCombo, true, 0);
  // The popup's rows come from this second source: the stored "3" is looked up in "key" and shown
  // as its "label", Banana.
  fruit.Combo().source = fruits;
  fruit.Combo().key_field = L"key";
  fruit.Combo().display_field = L"label";
  list_->SetColumns({SuperListColumn("Name", SuperListField(source_, L"name"), 0, 150),
                     SuperListColumn("Fruit", fruit, 0, 200)});
  Body()->FocusCell(0, 1);
  ThinControlCombo* combo = Combo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->state.text, "Banana");
  Key(WXK_F9);
  ASSERT_TRUE(combo->IsPopupOpen());
  // Taken while the popup is open, because it is used after the closing to see that the window
  // itself was deleted.
  wxWeakRef<wxWindow> popup(combo->popup);
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->IsShown());
  EXPECT_NE(dynamic_cast<SuperList*>(combo->widget), nullptr) << "the list selector's widget";
  const wxRect cell = Cell(0);
  // The popup's position is in screen coordinates, so the cell's bottom left corner has to be
  // converted before the two are compared.
  const wxPoint under = Body()->ClientToScreen(wxPoint(cell.x, cell.GetBottom()));
  EXPECT_EQ(popup->GetPosition(), under);
  EXPECT_GE(popup->GetSize().x, cell.width);
  Key(WXK_F9);
  EXPECT_FALSE(combo->IsPopupOpen());
  // The window is deleted during idle processing, not within the F9 key itself, so the check has
  // to wait for this.
  wxTheApp->ProcessIdle();
  EXPECT_FALSE(popup) << "closing destroys the popup";
  list_->Destroy();
  wxTheApp->ProcessIdle();
  // The field only has a pointer to this source, so it is deleted after the list that uses it is
  // gone.
  delete fruits;
}

TEST_F(ListComboTest, FocusBackFromAComboPopupKeepsTheSelection) {
  list_ = new SuperList(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
  list_->SetDataSource(source_, "id", true);
  list_->SetColumns({SuperListColumn("Name", SuperListField(source_, L"name"), 0, 1.0)});
  frame_->Show();
  auto* popup = new gui::ComboSelWindow(list_, nullptr);
  auto* inside = new wxWindow(popup, wxID_ANY);
  // Clears the selection, then tells the body that it got the focus from the given window. The
  // result is the selection afterwards: wxNOT_FOUND if the body treated the focus as never having
  // left, otherwise the row it selected.
  const auto focusFrom = [this](wxWindow* from) {
    Body()->SetSelection(wxNOT_FOUND);
    wxFocusEvent event(wxEVT_SET_FOCUS, Body()->GetId());
    event.SetEventObject(Body());
    event.SetWindow(from);
    Body()->GetEventHandler()->ProcessEvent(event);
    return Body()->GetSelection();
  };
  EXPECT_EQ(focusFrom(popup), wxNOT_FOUND) << "from the popup: inside";
  EXPECT_EQ(focusFrom(inside), wxNOT_FOUND) << "from a window inside the popup: inside";
  // The frame contains the list but is not part of its popup, so this counts as coming from
  // outside. It also shows that the two results above are not just a body that never selects.
  EXPECT_EQ(focusFrom(frame_), 0) << "from outside: the first row is selected";
  popup->Destroy();
}

TEST_F(ListComboTest, ADatePickerFieldOpensACalendar) {
  list_ = new SuperList(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
  list_->SetDataSource(source_, "id", true);
  gui::SuperListFieldDatePicker due(source_, L"fruit", 0, L"", gui::kThinCombo, true, 0);
  due.DatePicker().format = "%Y-%m-%d";
  list_->SetColumns({SuperListColumn("Name", SuperListField(source_, L"name"), 0, 150),
                     SuperListColumn("Due", due, 0, 200)});
  frame_->Show();
  Body()->FocusCell(0, 1);
  ThinControlCombo* combo = Combo();
  ASSERT_NE(combo, nullptr);
  // No stub handler is set on this field, so the selector found here is the one the date picker
  // field made by itself.
  auto* calendar = dynamic_cast<gui::CalendarSelector*>(combo->GetSelector());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->GetFormat(), "%Y-%m-%d");
  EXPECT_FALSE(combo->text_editable) << "typed dates are parsed when the cell is left";
  Key(WXK_F9);
  ASSERT_TRUE(combo->IsPopupOpen());
  // The calendar widget is looked up only while the popup is open, since a combo's widget belongs
  // to one opening.
  EXPECT_NE(dynamic_cast<gui::CalendarSelectorWidget*>(combo->widget), nullptr);
  Key(WXK_F9);
  EXPECT_FALSE(combo->IsPopupOpen());
}

}  // namespace
