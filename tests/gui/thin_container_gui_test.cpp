// The thin container over a hidden host window, with fake cells and fake controls that record
// what reaches them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "gui/base/form_events.h"
#include "gui/list/thin_container.h"
#include "gui/list/thin_control.h"

namespace {

using gui::ThinControl;
using util::Variant;

// Ties the menu binding made by the fake control to the command that the hover test sends.
constexpr int kUndoId = 5001;

// A control that draws nothing and writes down its calls, so that tests can check what the
// container delivered and in which order.
class FakeControl : public ThinControl {
 public:
  void Draw(wxDC&) override {}
  void OnChanged(int kind) override { ++changes[kind]; }
  void OnFocus(bool again) override { log.push_back(again ? "focus again" : "focus"); }
  void OnFocusLost(bool quiet) override { log.push_back(quiet ? "lost quietly" : "lost"); }
  void OnKeyEvent(wxKeyEvent& event) override {
    keys.push_back(event.GetKeyCode());
    // An unskipped key counts as consumed, so by default the control uses up what it gets. Setting
    // skip_keys makes it pass keys on.
    if (skip_keys) event.Skip();
  }
  void OnMouseEvent(wxMouseEvent& event) override {
    // Notes the position as delivered. The container has by then made it relative to the cell, so
    // it can be negative or lie beyond the cell.
    mouse.push_back(Name(event.GetEventType()) + "@" + std::to_string(event.GetX()) + "," +
                    std::to_string(event.GetY()));
  }
  void OnMenuCommand(gui::ClickEvent& event) override {
    menus.push_back(event.name.ToStdString() + "@" + std::to_string(event.position.x) + "," +
                    std::to_string(event.position.y) + " row " + std::to_string(event.row));
  }
  // The edit menu is bound once per container, as the text editors do.
  void AttachContainer(gui::ThinContainer* container) override {
    // Counted before the early return, so it covers attachments that bind no menu too.
    ++attached;
    // Many controls share one container. If each bound the command, a single menu click would be
    // handled several times.
    if (container->IsMenuConnected()) return;
    ConnectMenuCommand(kUndoId, "MNU_UNDO");
    container->SetMenuConnected(true);
  }

  static std::string Name(wxEventType type) {
    if (type == wxEVT_LEFT_DOWN) return "left down";
    if (type == wxEVT_LEFT_UP) return "left up";
    if (type == wxEVT_MOTION) return "motion";
    if (type == wxEVT_ENTER_WINDOW) return "enter";
    if (type == wxEVT_LEAVE_WINDOW) return "leave";
    if (type == wxEVT_RIGHT_DOWN) return "right down";
    if (type == wxEVT_MOUSEWHEEL) return "wheel";
    // Event types without a name here are still recorded, so an unexpected one shows up in a
    // comparison.
    return "other";
  }

  std::map<int, int> changes;
  std::vector<std::string> log, mouse, menus;
  std::vector<int> keys;
  int attached = 0;
  bool skip_keys = false;
};

// Describes one column of the fake list. The defaults give an editable cell 50 pixels wide.
struct KeySpec {
  const char* key;
  bool read_only = false;
  // With a width of 0 the cell counts as invisible, and moving by keys passes over it.
  int width = 50;
  bool has_control = true;
};

struct Write {
  std::string key;
  int row, index;
  std::string value;
  // Lets whole lists of writes be compared, which checks their order and number as well.
  bool operator==(const Write& o) const { return key == o.key && row == o.row && index == o.index && value == o.value; }
};

// Makes a failed comparison print "A[1,0]=typed" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Write& w) {
  return out << w.key << "[" << w.row << "," << w.index << "]=" << w.value;
}

// Keys side by side, 50 pixels apart; rows 20 pixels high; one line per row.
class FakeContainer : public gui::ThinContainer {
 public:
  // The host is borrowed: the panel deletes it with its other children.
  FakeContainer(wxWindow* host, std::vector<KeySpec> specs) : host_(host), specs_(std::move(specs)) {}

  bool GetControlKeys(std::vector<wxString>& keys) override {
    for (const KeySpec& spec : specs_) keys.push_back(spec.key);
    return true;
  }
  ThinControl* CreateControl(const wxString& key) override {
    const KeySpec* spec = Spec(key);
    // Returning null is how a key ends up without a record, as "E" does in the default set.
    if (!spec || !spec->has_control) return nullptr;
    auto* control = new FakeControl;
    made.push_back(control);
    // Returns the control after the shared set-up, which also attaches it to this container and
    // reports one change of appearance.
    return gui::SetUpThinControl(control, this, key, spec->read_only, nullptr, 0, 0);
  }
  void ApplyCellStyle(ThinControl*, int, int, gui::ThinContainerCookie*) override { ++styled; }
  bool HitTest(const wxPoint& point, wxString& key, int& row, int& index, int) override {
    // Goes by the 50-pixel columns and not by the cell's width. The point (160, 85) gives column 3
    // and row 4.
    const int column = point.x / 50;
    // Negative points need their own check: -10 / 50 is 0 in integer division and would hit the
    // first column.
    if (point.x < 0 || point.y < 0 || column >= static_cast<int>(specs_.size())) return false;
    key = specs_[static_cast<size_t>(column)].key;
    row = point.y / 20;
    index = 0;
    return true;
  }
  void GetControlValue(Variant& value, ThinControl* control, int row, int, gui::ThinContainerCookie*) override {
    auto found = values.find(control->key + std::to_string(row));
    // A cell without an entry in values reads as its key and row, "D2" for D in row 2, so a test
    // can see which cell was loaded.
    value = found != values.end() ? found->second : Variant((control->key + std::to_string(row)).ToStdWstring());
  }
  bool SetControlValue(const wxString& key, int row, int index, const Variant& value,
                       gui::ThinContainerCookie*) override {
    // Records the write without storing it. Reading the cell again still gives its key and row,
    // which keeps old and new contents apart in the tests.
    writes.push_back({key.ToStdString(), row, index, wxString(value.ToString()).ToStdString()});
    return true;
  }
  void GetControlRect(wxRect& rect, ThinControl* control, int row, int, gui::ThinContainerCookie*) override {
    for (size_t i = 0; i < specs_.size(); ++i) {
      // Column times 50 and row times 20: D in row 2 starts at (150, 40). An unknown key leaves
      // the rectangle as it was.
      if (control->key == specs_[i].key) rect = wxRect(static_cast<int>(i) * 50, row * 20, specs_[i].width, 20);
    }
  }
  wxWindow* GetWindow() override { return host_; }
  void RefreshControl(const wxString& key, int row) override {
    // An empty key leaves just the row number, so "1" stands for a refresh of row 1 as a whole.
    refreshes.push_back(key.ToStdString() + std::to_string(row));
  }
  void SendControlEvent(const wxString& key) override { sent.push_back(key.ToStdString()); }
  void OnControlTextChanged(const wxString&) override {}
  void OnControlCommitted(const wxString& key) override { committed.push_back(key.ToStdString()); }

  // The cast holds because CreateControl makes nothing but FakeControl. The key must have a
  // record, so "E" can't be asked for here.
  FakeControl* Edit(const char* key) { return static_cast<FakeControl*>(GetRecord(key)->edit); }
  FakeControl* Paint(const char* key) { return static_cast<FakeControl*>(GetRecord(key)->paint); }
  const KeySpec* Spec(const wxString& key) const {
    for (const KeySpec& spec : specs_) {
      if (key == spec.key) return &spec;
    }
    return nullptr;
  }

  std::vector<FakeControl*> made;
  std::map<wxString, Variant> values;
  std::vector<Write> writes;
  std::vector<std::string> refreshes, sent, committed;
  int styled = 0;

 private:
  wxWindow* host_;
  std::vector<KeySpec> specs_;
};

// A hidden frame holding a panel holding the host window, with the container pushed on the host.
class ThinContainerTest : public ::testing::Test {
 protected:
  // The default columns cover the cases that matter to focus: A and D editable, B read-only, C
  // editable but without width, E without a control.
  explicit ThinContainerTest(std::vector<KeySpec> specs = {{"A"}, {"B", true}, {"C", false, 0}, {"D"}, {"E", false, 50, false}})
      : frame_(new wxFrame(nullptr, wxID_ANY, "thin")),
        panel_(new wxPanel(frame_)),
        host_(new wxWindow(panel_, wxID_ANY, wxDefaultPosition, wxSize(300, 200))),
        container_(host_, std::move(specs)) {
    // From here the container sees the host's events first. It is a member of the fixture and not
    // on the heap, so the window must not delete it.
    host_->PushEventHandler(&container_);
    // Builds the records from the keys. Until this has run there are no controls and no focus key.
    container_.Rebuild();
  }
  ~ThinContainerTest() override {
    // Must come before the window goes, as a window may not be destroyed with a handler still
    // pushed. False keeps the container from being deleted.
    host_->PopEventHandler(false);
    frame_->Destroy();
    // Lets the queued deletion of the frame happen while the container still exists.
    wxTheApp->ProcessIdle();
  }

  // A key event through the host's handler chain; true when something consumed it.
  bool Key(wxEventType type, int code, bool control = false, bool shift = false) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetControlDown(control);
    event.SetShiftDown(shift);
    event.SetEventObject(host_);
    // Starts at the container, the first handler in the chain. A skipped event goes on to the
    // host, and the result is false if nobody there takes it either.
    return container_.ProcessEvent(event);
  }
  void Mouse(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetEventObject(host_);
    // Calls the mouse handler directly with host coordinates, without going through the handler
    // chain.
    container_.OnMouse(event);
  }
  // Every cell of the row prepared, as a paint does: controls learn their rectangles.
  void PaintRow(int row) {
    // PrepareControl returns null for a key without a control, so "E" does no harm here.
    for (const wxString& key : container_.GetKeys()) container_.PrepareControl(key, row, 0, nullptr);
  }
  // Focus on the key's cell in the row, as a click leaves it, and the row painted.
  void Focus(const char* key, int row) {
    // The key comes first, then the cell, then the painting. Painting last gives the edit control
    // of the focused row its rectangle, which the mouse positions and the visibility check use.
    container_.SetFocusKey(key);
    container_.SetFocusCell(row, 0);
    PaintRow(row);
  }

  wxFrame* frame_;
  wxPanel* panel_;
  wxWindow* host_;
  // Declared after host_ because its constructor is given that pointer, and members are
  // initialised in the order of declaration.
  FakeContainer container_;
};

// ---- Records -------------------------------------------------------------------------------------

TEST_F(ThinContainerTest, RecordsTwoControlsPerKeyAndRestoresReadOnly) {
  EXPECT_EQ(container_.GetKeys(), (std::vector<wxString>{"A", "B", "C", "D", "E"}));
  for (const char* key : {"A", "B", "C", "D"}) {
    // Each key has two controls: one for editing the focused row and one reused for painting the
    // others.
    gui::ThinControlRecord* record = container_.GetRecord(key);
    ASSERT_NE(record, nullptr) << key;
    EXPECT_NE(record->edit, record->paint);
    EXPECT_EQ(record->edit->key, key);
    EXPECT_EQ(container_.Edit(key)->changes[gui::kThinChangedAppearance], 1) << key;  // made by the factory
    EXPECT_EQ(container_.Edit(key)->attached, 1);
    // Remembers how the key started. This is what lets SetReadOnly(false) below free A, C and D
    // but leave B read-only.
    EXPECT_EQ(record->editable_at_creation, std::string(key) != "B");
  }
  // A key whose kind gives no control has no cell.
  EXPECT_EQ(container_.GetRecord("E"), nullptr);
  EXPECT_EQ(container_.GetControl("E", 0, 0), nullptr);
  // The call is refused, so the focus key keeps its earlier value, checked below.
  EXPECT_FALSE(container_.SetFocusKey("E"));
  EXPECT_EQ(container_.PrepareControl("E", 0, 0, nullptr), nullptr);
  // The first editable key takes the focus key.
  EXPECT_EQ(container_.GetFocusKey(), "A");

  container_.SetReadOnly(true);
  for (const char* key : {"A", "B", "C", "D"}) {
    EXPECT_TRUE(container_.GetRecord(key)->edit->read_only) << key;
    EXPECT_TRUE(container_.GetRecord(key)->paint->read_only) << key;
  }
  container_.SetReadOnly(false);
  for (const char* key : {"A", "C", "D"}) EXPECT_FALSE(container_.GetRecord(key)->edit->read_only) << key;
  EXPECT_TRUE(container_.GetRecord("B")->edit->read_only);  // was read-only when made
  EXPECT_TRUE(container_.GetRecord("B")->paint->read_only);
}

TEST_F(ThinContainerTest, PrepareControlPlacesFillsAndStylesTheCell) {
  FakeControl* paint = container_.Paint("D");
  // Drops the changes reported during creation, so the counts below belong to this one call.
  paint->changes.clear();
  // A made-up address that is not followed. It just has to differ from null, to show that
  // PrepareControl resets the cookie before using it.
  gui::ThinContainerCookie* cookie = reinterpret_cast<gui::ThinContainerCookie*>(1);
  ThinControl* control = container_.PrepareControl("D", 2, 0, &cookie);
  // No cell has the focus yet, so the painting control is the one prepared.
  EXPECT_EQ(control, paint);
  EXPECT_EQ(cookie, nullptr);
  EXPECT_EQ(control->rect, wxRect(150, 40, 50, 20));
  EXPECT_EQ(control->value.ToString(), L"D2");
  // Loading a cell sets the undo value as well, so an undo straight after it changes nothing.
  EXPECT_EQ(control->undo_value.ToString(), L"D2");
  EXPECT_EQ(paint->changes[gui::kThinChangedPosition], 2);
  EXPECT_EQ(paint->changes[gui::kThinChangedRect], 1);
  EXPECT_EQ(paint->changes[gui::kThinChangedValue], 1);
  EXPECT_EQ(container_.styled, 1);
  // Without a row there is no cell to prepare.
  EXPECT_EQ(container_.PrepareControl("D", -1, -1, nullptr), nullptr);
}

// ---- Cursors and focus -----------------------------------------------------------------------------

TEST_F(ThinContainerTest, TheFocusCellGetsTheEditControlAndMovingCommits) {
  Focus("A", 1);
  // Forgets what setting up the focus may have committed.
  container_.committed.clear();
  EXPECT_EQ(container_.GetFocusRow(), 1);
  EXPECT_EQ(container_.GetControl("A", 1, 0), container_.GetRecord("A")->edit);
  EXPECT_EQ(container_.GetControl("A", 2, 0), container_.GetRecord("A")->paint);
  EXPECT_EQ(container_.GetControl("D", 1, 0), container_.GetRecord("D")->edit);  // the cell, not the key
  EXPECT_TRUE(container_.Edit("A")->focused);
  EXPECT_EQ(container_.Edit("A")->value.ToString(), L"A1");
  EXPECT_TRUE(container_.GetRecord("A")->has_focus);

  // An edit, then a move to another row: the old cell is written first.
  container_.Edit("A")->value = Variant(L"typed");
  container_.SetFocusCell(2, -1);
  EXPECT_EQ(container_.writes, (std::vector<Write>{{"A", 1, 0, "typed"}}));
  EXPECT_EQ(container_.committed, (std::vector<std::string>{"A"}));
  // The edit control is reused for the new row and loaded from it, which is why the old text had
  // to be written before.
  EXPECT_EQ(container_.Edit("A")->value.ToString(), L"A2");
  // (row, -1) keeps the index in the same row and uses 0 in another.
  container_.SetFocusCell(2, 3);
  container_.SetFocusCell(2, -1);
  EXPECT_EQ(container_.GetFocusIndex(), 3);
  container_.SetFocusCell(4, -1);
  EXPECT_EQ(container_.GetFocusIndex(), 0);

  // A click on another key in the same row commits too, then focuses the clicked cell.
  container_.writes.clear();
  // The focus is now in row 4, so the write expected from the click is for A in that row.
  container_.Edit("A")->value = Variant(L"again");
  Mouse(wxEVT_LEFT_DOWN, 160, 85);  // D, row 4
  EXPECT_EQ(container_.writes, (std::vector<Write>{{"A", 4, 0, "again"}}));
  EXPECT_EQ(container_.GetFocusKey(), "D");
  EXPECT_FALSE(container_.Edit("A")->focused);
  EXPECT_TRUE(container_.Edit("D")->focused);
  // The cell of D in row 4 starts at (150, 80), so the click at (160, 85) arrives as (10, 5).
  EXPECT_EQ(container_.Edit("D")->mouse.back(), "left down@10,5");
}

TEST_F(ThinContainerTest, ReadOnlyKeysTakeNoFocusAndTheSameKeyAgainRefocuses) {
  Focus("A", 0);
  // True says that the key exists, not that it took the focus. The unknown key further down gives
  // false and leaves the focus where it is.
  EXPECT_TRUE(container_.SetFocusKey("B"));
  EXPECT_EQ(container_.GetFocusKey(), "");  // read-only: no focus key
  EXPECT_FALSE(container_.Edit("B")->focused);
  EXPECT_TRUE(container_.SetFocusKey("A"));
  container_.Edit("A")->log.clear();
  container_.Paint("A")->log.clear();
  EXPECT_TRUE(container_.SetFocusKey("A"));
  EXPECT_EQ(container_.Edit("A")->log, (std::vector<std::string>{"focus again"}));
  // The painting control of the key is told quietly that it doesn't have the focus, while the edit
  // control gets it again.
  EXPECT_EQ(container_.Paint("A")->log, (std::vector<std::string>{"lost quietly"}));
  EXPECT_FALSE(container_.SetFocusKey("nothing"));
  EXPECT_EQ(container_.GetFocusKey(), "A");
}

TEST_F(ThinContainerTest, NextAndPreviousKeysWrapOverEditableVisibleCells) {
  // Painting the row matters here: it gives the cells their rectangles, and C is passed over
  // because of its width of 0.
  Focus("A", 0);
  // A editable, B read-only, C of zero width, D editable.
  const struct {
    const char* key;
    bool forward;
    // From A the walk skips B and C and stops at D. An unknown key comes back unchanged and counts
    // as wrapped.
    const char* out;
    // True once the walk has gone past an end of the row, as from D forward to A.
    bool wrapped;
  } cases[] = {
      {"A", true, "D", false}, {"B", true, "D", false}, {"D", true, "A", true},
      {"D", false, "A", false}, {"A", false, "D", true}, {"C", false, "A", false},
      {"nothing", true, "nothing", true}, {"nothing", false, "nothing", true},
  };
  for (const auto& c : cases) {
    wxString out;
    const bool wrapped = c.forward ? container_.NextKey(c.key, out) : container_.PreviousKey(c.key, out);
    EXPECT_EQ(out, c.out) << c.key << (c.forward ? " next" : " previous");
    EXPECT_EQ(wrapped, c.wrapped) << c.key << (c.forward ? " next" : " previous");
  }
}

class LoneEditableKey : public ThinContainerTest {
 protected:
  LoneEditableKey() : ThinContainerTest({{"A", true}, {"B"}, {"C", true}}) {}
};

TEST_F(LoneEditableKey, TheWalkComesBackToTheStart) {
  Focus("B", 0);
  wxString out;
  // There is no other editable key, so the search goes round the whole row and returns its own
  // start.
  EXPECT_TRUE(container_.NextKey("B", out));  // editable start: wrapped
  EXPECT_EQ(out, "B");
  EXPECT_TRUE(container_.NextKey("C", out));  // the last key: wrapped
  EXPECT_EQ(out, "B");
  EXPECT_TRUE(container_.PreviousKey("B", out));
  EXPECT_EQ(out, "B");
}

class AllReadOnly : public ThinContainerTest {
 protected:
  AllReadOnly() : ThinContainerTest({{"A", true}, {"B", true}}) {}
};

TEST_F(AllReadOnly, NoFocusKeyAndNavigationKeysPassOn) {
  // The key is found and so the call succeeds, but a read-only cell does not become the focus key.
  EXPECT_TRUE(container_.SetFocusKey("A"));
  EXPECT_EQ(container_.GetFocusKey(), "");
  // Nothing in the list can use these keys, so they are left for other windows. Tab can then move
  // out of the list.
  for (int code : {WXK_RETURN, WXK_UP, WXK_DOWN, WXK_PAGEDOWN, WXK_TAB}) EXPECT_FALSE(Key(wxEVT_KEY_DOWN, code)) << code;
  EXPECT_FALSE(Key(wxEVT_CHAR, 'x'));
}

// ---- Keys ----------------------------------------------------------------------------------------

TEST_F(ThinContainerTest, KeyDispatchTable) {
  const struct {
    wxEventType type;
    int code;
    bool control;
    // Plain letters and the editing keys are left out on KEY_DOWN because a CHAR event follows.
    // Delivering both would apply the key twice.
    bool delivered;          // reaches the focused control (as the code given below)
    // The old numpad codes arrive as the characters they type, such as '*' for WXK_MULTIPLY.
    // WXK_SEPARATOR keeps its code.
    int as;                  // the code the control sees
    bool consumedWithFocus;  // the control does not skip
    // Ctrl with a letter, F5, Escape and the numpad operators are used up even when no control
    // receives them. Return, Home or Page Up pass on in that case.
    bool consumedWithout;    // no focus key
  } cases[] = {
      {wxEVT_KEY_DOWN, 'a', false, false, 0, false, false},  // arrives again as CHAR
      {wxEVT_KEY_DOWN, 'A', true, true, 'A', true, true},
      {wxEVT_KEY_DOWN, WXK_BACK, false, false, 0, false, false},
      {wxEVT_KEY_DOWN, WXK_DELETE, false, false, 0, false, false},
      {wxEVT_KEY_DOWN, WXK_LEFT, false, false, 0, false, false},
      {wxEVT_KEY_DOWN, WXK_RIGHT, false, false, 0, false, false},
      {wxEVT_KEY_DOWN, WXK_SHIFT, false, false, 0, false, false},
      {wxEVT_KEY_DOWN, WXK_NUMPAD_LEFT, false, false, 0, false, false},
      {wxEVT_KEY_DOWN, WXK_RETURN, false, true, WXK_RETURN, true, false},
      {wxEVT_KEY_DOWN, WXK_HOME, false, true, WXK_HOME, true, false},
      {wxEVT_KEY_DOWN, WXK_DOWN, false, true, WXK_DOWN, true, false},
      {wxEVT_KEY_DOWN, WXK_F10, false, true, WXK_F10, true, false},
      {wxEVT_KEY_DOWN, WXK_PAGEUP, false, true, WXK_PAGEUP, true, false},
      {wxEVT_KEY_DOWN, WXK_NUMPAD_ENTER, false, true, WXK_NUMPAD_ENTER, true, false},
      {wxEVT_KEY_DOWN, WXK_F5, false, true, WXK_F5, true, true},
      {wxEVT_KEY_DOWN, WXK_ESCAPE, false, true, WXK_ESCAPE, true, true},
      {wxEVT_KEY_DOWN, WXK_MULTIPLY, false, true, '*', true, true},
      {wxEVT_KEY_DOWN, WXK_ADD, false, true, '+', true, true},
      {wxEVT_KEY_DOWN, WXK_SEPARATOR, false, true, WXK_SEPARATOR, true, true},
      {wxEVT_KEY_DOWN, WXK_SUBTRACT, false, true, '-', true, true},
      {wxEVT_KEY_DOWN, WXK_DECIMAL, false, true, '.', true, true},
      {wxEVT_KEY_DOWN, WXK_DIVIDE, false, true, '/', true, true},
      {wxEVT_KEY_DOWN, WXK_NUMPAD_MULTIPLY, false, false, 0, false, false},  // its CHAR follows
      {wxEVT_CHAR, 'x', false, true, 'x', true, false},
  };
  for (const auto& c : cases) {
    // Repeated in each pass because the last step of the previous one removed the focus.
    Focus("A", 0);
    FakeControl* edit = container_.Edit("A");
    edit->keys.clear();
    EXPECT_EQ(Key(c.type, c.code, c.control), c.consumedWithFocus) << c.code;
    if (c.delivered) {
      EXPECT_EQ(edit->keys, std::vector<int>{c.as}) << c.code;
    } else {
      EXPECT_TRUE(edit->keys.empty()) << c.code;
    }
    // The container must not claim a key that its control passed on, whatever kind of key it is.
    edit->skip_keys = true;  // a control that passes the key on
    EXPECT_FALSE(Key(c.type, c.code, c.control)) << c.code;
    edit->skip_keys = false;
    // An empty key takes the focus away. The list of keys is cleared after it, so that the final
    // check sees just the third press.
    container_.SetFocusKey("");
    edit->keys.clear();
    EXPECT_EQ(Key(c.type, c.code, c.control), c.consumedWithout) << c.code;
    EXPECT_TRUE(edit->keys.empty()) << c.code;
  }
}

TEST_F(ThinContainerTest, ReturnMovesToTheNextEditableKeyThenReachesIt) {
  Focus("A", 0);
  // An unsaved edit, which the move away from A has to write to row 0.
  container_.Edit("A")->value = Variant(L"new");
  EXPECT_TRUE(Key(wxEVT_CHAR, WXK_RETURN));
  EXPECT_EQ(container_.GetFocusKey(), "D");
  EXPECT_EQ(container_.writes, (std::vector<Write>{{"A", 0, 0, "new"}}));
  // The focus moves first and the key is delivered afterwards, so the Return goes to D and not to
  // the cell it was pressed in.
  EXPECT_EQ(container_.Edit("D")->keys, std::vector<int>{WXK_RETURN});
  EXPECT_EQ(container_.refreshes.back(), "D0");
}

TEST_F(ThinContainerTest, TabMovesBetweenEditableKeysWithoutLeavingTheList) {
  Focus("A", 0);
  container_.committed.clear();
  // A goes to D, past the read-only B and the invisible C.
  EXPECT_TRUE(Key(wxEVT_KEY_DOWN, WXK_TAB));
  EXPECT_EQ(container_.GetFocusKey(), "D");
  EXPECT_TRUE(Key(wxEVT_KEY_DOWN, WXK_TAB));
  EXPECT_EQ(container_.GetFocusKey(), "A");  // wrapped over the row
  EXPECT_TRUE(Key(wxEVT_KEY_DOWN, WXK_TAB, false, true));
  EXPECT_EQ(container_.GetFocusKey(), "D");
  // One commit for each of the three moves, naming the cell that was left: A, then D, then A
  // again.
  EXPECT_EQ(container_.committed, (std::vector<std::string>{"A", "D", "A"}));
  EXPECT_TRUE(container_.Edit("A")->keys.empty());  // Tab itself reaches no control
  // Without a focused cell Tab goes on to the next window.
  container_.SetFocusKey("");
  EXPECT_FALSE(Key(wxEVT_KEY_DOWN, WXK_TAB));
}

TEST_F(ThinContainerTest, AReadOnlyFocusedControlMovesTheFocusWithLeftAndRight) {
  Focus("D", 0);
  // Sets the field itself, not the container's state, so the focus stays on D although it no
  // longer accepts edits.
  container_.GetRecord("D")->edit->read_only = true;  // made read-only while focused
  // End is not used by a read-only control and passes on without reaching it.
  EXPECT_FALSE(Key(wxEVT_KEY_DOWN, WXK_END));
  // Left moves the focus to A, yet the event is still passed on. D is not shown the key in either
  // case.
  EXPECT_FALSE(Key(wxEVT_CHAR, WXK_LEFT));
  EXPECT_EQ(container_.GetFocusKey(), "A");
  EXPECT_TRUE(container_.Edit("D")->keys.empty());
}

// ---- Mouse, capture and menus ----------------------------------------------------------------------

TEST_F(ThinContainerTest, HoverEnterLeaveAndMenuCommandsReachTheHoveredControl) {
  Mouse(wxEVT_MOTION, 60, 25);  // B, row 1
  FakeControl* paintB = container_.Paint("B");
  EXPECT_EQ(container_.GetHoverKey(), "B");
  // Entering is reported before the first motion. (60, 25) lies in B of row 1, which starts at
  // (50, 20), so both read (10, 5).
  EXPECT_EQ(paintB->mouse, (std::vector<std::string>{"enter@10,5", "motion@10,5"}));
  Mouse(wxEVT_MOTION, 160, 25);  // D, row 1
  // Leaving is measured from the old cell: 160 - 50 gives 110, which is outside its width of 50.
  EXPECT_EQ(paintB->mouse.back(), "leave@110,5");
  EXPECT_EQ(container_.GetHoverKey(), "D");

  wxCommandEvent command(wxEVT_MENU, kUndoId);
  // The string carries the menu position and comes out as (3, 4). The integer set next is not
  // taken for the row, which is reported as -1.
  command.SetString("3,4");
  command.SetInt(2);
  EXPECT_FALSE(container_.ProcessEvent(command));  // passed on
  // The command goes to the control under the mouse, which is the painting one because no row has
  // the focus.
  EXPECT_EQ(container_.Paint("D")->menus, (std::vector<std::string>{"MNU_UNDO@3,4 row -1"}));
  EXPECT_TRUE(paintB->menus.empty());
  Mouse(wxEVT_LEAVE_WINDOW, 400, 25);
  EXPECT_EQ(container_.GetHoverKey(), "");
  // D starts at 150, so 400 is reported as 250.
  EXPECT_EQ(container_.Paint("D")->mouse.back(), "leave@250,5");
}

TEST_F(ThinContainerTest, CaptureLinkClickAndWheel) {
  // An underlined control acts as a link: pressing and releasing on it sends the container's
  // control event.
  container_.GetRecord("D")->edit->underline = true;
  // The press gives D in row 2 the focus, so from here its edit control is the one that receives
  // the mouse.
  Mouse(wxEVT_LEFT_DOWN, 160, 45);  // D, row 2
  EXPECT_TRUE(container_.SetCapture("D", 2, 0, true, false));
  EXPECT_FALSE(container_.SetCapture("A", 2, 0, true, false));  // one capture at a time
  EXPECT_EQ(container_.GetCaptureKey(), "D");
  // (170, 50) is still D in row 2, the captured cell, so the click counts.
  Mouse(wxEVT_LEFT_UP, 170, 50);
  EXPECT_EQ(container_.sent, std::vector<std::string>{"D"});
  EXPECT_EQ(container_.GetCaptureKey(), "");  // every release ends the capture
  // A release away from the captured cell sends nothing.
  EXPECT_TRUE(container_.SetCapture("D", 2, 0, true, false));
  // (10, 45) is in the same row but under A. The capture ends all the same, without an event.
  Mouse(wxEVT_LEFT_UP, 10, 45);
  EXPECT_EQ(container_.sent.size(), 1u);
  EXPECT_FALSE(container_.SetCapture("D", 2, 0, false, false));  // released already

  container_.Edit("D")->mouse.clear();
  Mouse(wxEVT_MOUSEWHEEL, 10, 10);  // over A: the focused control takes the wheel
  // The focused cell starts at (150, 40), so a wheel turn at (10, 10) arrives as (-140, -30).
  EXPECT_EQ(container_.Edit("D")->mouse, std::vector<std::string>{"wheel@-140,-30"});
}

TEST_F(ThinContainerTest, AReleaseEndsTheMouseGrabOfTheCapture) {
  // Shown first, as a native mouse grab needs a window that exists on the screen.
  frame_->Show();
  // The last argument asks for the grab of the host window too. The captures in the test above
  // leave it off.
  ASSERT_TRUE(container_.SetCapture("D", 2, 0, true, true));
  EXPECT_TRUE(host_->HasCapture());
  // The release must undo the grab even over another cell. If it stayed, the host would go on
  // receiving the mouse for the whole application.
  Mouse(wxEVT_LEFT_UP, 10, 45);  // away from the captured cell: the control kept nothing to release
  EXPECT_EQ(container_.GetCaptureKey(), "");
  EXPECT_FALSE(host_->HasCapture());
}

TEST_F(ThinContainerTest, FocusLeavingTheListCommitsAndStayingInsideKeeps) {
  Focus("A", 1);
  container_.Edit("A")->value = Variant(L"kept");
  wxWindow sibling(panel_, wxID_ANY);
  wxFocusEvent inside(wxEVT_KILL_FOCUS);
  // For a kill-focus event this is the window that receives the focus. It shares the panel with
  // the host, so the list is not considered left.
  inside.SetWindow(&sibling);
  container_.OnWindowFocus(inside);
  EXPECT_EQ(container_.GetFocusKey(), "A");
  EXPECT_TRUE(container_.writes.empty());

  wxFrame other(nullptr, wxID_ANY, "other");
  wxFocusEvent outside(wxEVT_KILL_FOCUS);
  // A window in another frame, so this time the edit is written and the focus key and row are
  // cleared.
  outside.SetWindow(&other);
  container_.OnWindowFocus(outside);
  EXPECT_EQ(container_.writes, (std::vector<Write>{{"A", 1, 0, "kept"}}));
  EXPECT_EQ(container_.GetFocusKey(), "");
  EXPECT_EQ(container_.GetFocusRow(), -1);
  EXPECT_FALSE(container_.Edit("A")->focused);
  // The row alone, without a key: the whole row that had the focus is painted again.
  EXPECT_EQ(container_.refreshes.back(), "1");

  wxFocusEvent back(wxEVT_SET_FOCUS);
  container_.OnWindowFocus(back);
  // Coming back does not restore the cell that was left. The choice starts over with the first
  // record.
  EXPECT_EQ(container_.GetFocusKey(), "A");  // the first record again
}

}  // namespace

namespace {

// ---- The control base ----------------------------------------------------------------------------

// Counts its deletions.
class CountedFormatter : public util::Formatter {
 public:
  // The counter belongs to the test and has to outlive the formatter, whose destructor writes to
  // it.
  explicit CountedFormatter(int* deleted) : deleted_(deleted) {}
  ~CountedFormatter() override { ++*deleted_; }

 private:
  int* deleted_;
};

TEST(ThinControlBase, SettersReportTheirChangeKinds) {
  // Works without a container, so what is seen here comes from the base class alone.
  FakeControl control;
  const struct {
    const char* what;
    std::function<void(FakeControl&)> set;
    // The setters marked -1 change their field without a report, so a control that depends on one
    // of them hears nothing about it.
    int kind;  // -1: no OnChanged
  } cases[] = {
      {"position", [](FakeControl& c) { c.SetPosition(3, 1); }, gui::kThinChangedPosition},
      {"value", [](FakeControl& c) { c.SetValue(Variant(2)); }, gui::kThinChangedValue},
      {"undo", [](FakeControl& c) { c.Undo(); }, gui::kThinChangedValue},
      {"rect", [](FakeControl& c) { c.SetRect(wxRect(1, 2, 3, 4)); }, gui::kThinChangedRect},
      {"font", [](FakeControl& c) { c.SetFont(*wxNORMAL_FONT); }, gui::kThinChangedAppearance},
      {"background", [](FakeControl& c) { c.SetBackgroundColour(*wxRED); }, gui::kThinChangedAppearance},
      {"text colour", [](FakeControl& c) { c.SetTextColour(*wxRED); }, gui::kThinChangedAppearance},
      {"text flags", [](FakeControl& c) { c.SetTextFlags(3); }, gui::kThinChangedAppearance},
      {"alignment", [](FakeControl& c) { c.SetAlignment(wxALIGN_RIGHT); }, -1},
      {"read-only", [](FakeControl& c) { c.SetReadOnly(true); }, -1},
      {"hidden", [](FakeControl& c) { c.SetHidden(true); }, -1},
      {"underline", [](FakeControl& c) { EXPECT_TRUE(c.SetUnderline(true)); }, -1},
      {"key", [](FakeControl& c) { c.SetKey("0001"); }, -1},
      {"text", [](FakeControl& c) { c.SetText("image"); }, -1},
  };
  for (const auto& c : cases) {
    // One control serves all cases, so the counts start again for each, while the values that were
    // set stay for the checks at the end.
    control.changes.clear();
    c.set(control);
    if (c.kind < 0) {
      EXPECT_TRUE(control.changes.empty()) << c.what;
    } else {
      // Compares the whole map: the kind is reported once, and no other kind along with it.
      EXPECT_EQ(control.changes, (std::map<int, int>{{c.kind, 1}})) << c.what;
    }
  }
  EXPECT_EQ(control.row, 3);
  EXPECT_EQ(control.index, 1);
  EXPECT_EQ(control.alignment, wxALIGN_RIGHT);
  // The underline is added to the font that GetFont() returns. The stored font stays as it was
  // set, so switching it off needs no second copy.
  EXPECT_TRUE(control.GetFont().GetUnderlined());
  EXPECT_FALSE(control.font.GetUnderlined());
  EXPECT_EQ(FakeControl().index, 0);
  EXPECT_EQ(FakeControl().row, -1);
}

TEST(ThinControlBase, ValueUndoTextAndFormatterOwnership) {
  FakeControl control;
  control.SetValue(Variant(2.5));
  // Without a formatter a number is shown with two places.
  EXPECT_EQ(control.GetText(), "2.50");
  control.Undo();  // both held the same value
  EXPECT_EQ(control.value.ToDouble(), 2.5);
  // Assigned past SetValue, so the undo value keeps the 2.5 from before.
  control.value = Variant(L"edited");
  control.Undo();
  EXPECT_EQ(control.value.ToDouble(), 2.5);
  // Undo swaps the value and the undo value, so a second one brings "edited" back.
  control.Undo();
  EXPECT_EQ(control.value.ToString(), L"edited");

  int deleted = 0;
  {
    FakeControl owner;
    owner.SetFormatter(new CountedFormatter(&deleted));
    owner.SetFormatter(new CountedFormatter(&deleted));
    EXPECT_EQ(deleted, 1);
  }
  EXPECT_EQ(deleted, 2);
  // The factory deletes the formatter of a kind it cannot make, once.
  for (int kind : {-1, 8}) {
    deleted = 0;
    EXPECT_EQ(gui::CreateThinControl(kind, nullptr, "0000", false, new CountedFormatter(&deleted), 0, 0), nullptr);
    EXPECT_EQ(deleted, 1) << kind;
  }
  // Every kind from text to money is made and owns the formatter.
  for (int kind : {0, 1, 2, 3, 4, 5, 6, 7}) {
    deleted = 0;
    std::unique_ptr<ThinControl> made(
        gui::CreateThinControl(kind, nullptr, "0000", true, new CountedFormatter(&deleted), wxALIGN_RIGHT, 0));
    ASSERT_NE(made, nullptr) << kind;
    EXPECT_TRUE(made->read_only);
    EXPECT_EQ(made->alignment, wxALIGN_RIGHT);
    // Still alive while the control is. Deleting the control brings the count to exactly 1.
    EXPECT_EQ(deleted, 0) << kind;
    made.reset();
    EXPECT_EQ(deleted, 1) << kind;
  }
}

TEST(ThinControlBase, FocusRulesAndReadOnlyKeys) {
  FakeControl control;
  control.SetReadOnly(true);
  // A read-only control refuses an ordinary focus request and its OnFocus is not called.
  EXPECT_FALSE(control.SetFocus(true, false));
  EXPECT_FALSE(control.focused);
  EXPECT_TRUE(control.log.empty());
  // The second argument forces the focus and also reaches OnFocus as "again". The false result
  // says that the control can't be edited.
  EXPECT_FALSE(control.SetFocus(true, true));  // forced: focused, yet not editing
  EXPECT_TRUE(control.focused);
  EXPECT_EQ(control.log, std::vector<std::string>{"focus again"});
  control.SetReadOnly(false);
  // Taking the focus away succeeds, and as it was not asked to be quiet the control logs "lost".
  EXPECT_TRUE(control.SetFocus(false, false));
  EXPECT_EQ(control.log.back(), "lost");

  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = 'x';
  control.ProcessKey(key);
  EXPECT_EQ(control.keys, std::vector<int>{'x'});
  control.SetReadOnly(true);
  wxKeyEvent left(wxEVT_KEY_DOWN);
  left.m_keyCode = WXK_LEFT;
  control.ProcessKey(left);
  // Left would move the container's focus, but there is no container here. The key is simply
  // passed on and OnKeyEvent doesn't see it.
  EXPECT_TRUE(left.GetSkipped());
  EXPECT_EQ(control.keys.size(), 1u);
  // The window comes from the container, so a control on its own has none.
  EXPECT_EQ(control.GetWindow(), nullptr);
}

}  // namespace

TEST_F(ThinContainerTest, AReadOnlyControlsLeftAndRightMoveTheContainersFocus) {
  Focus("D", 0);
  ThinControl* d = container_.GetRecord("D")->edit;
  // Set directly on the control, which keeps the focus cell on D for the key that follows.
  d->read_only = true;
  wxKeyEvent left(wxEVT_KEY_DOWN);
  left.m_keyCode = WXK_LEFT;
  // Given straight to the control, without the container's own key handling. The control itself
  // asks the container to move, and D goes back to A.
  d->ProcessKey(left);
  EXPECT_EQ(container_.GetFocusKey(), "A");
  EXPECT_TRUE(left.GetSkipped());
  EXPECT_EQ(d->GetWindow(), host_);
  // Still true after the move: the focus went to another key, but the row is the same.
  EXPECT_TRUE(d->IsInFocusRow());
}
