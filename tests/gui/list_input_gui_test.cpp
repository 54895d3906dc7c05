// The list body's mouse, keys and focus, the header's sorting, resizing and moving, and the drag
// record. Made-up events go to the body's event handler, so the cell container sees them first
// as in use; the command events are caught on the frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "../util/zip_maker.h"
#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "gui/list/list_cells.h"
#include "gui/list/list_drag.h"
#include "gui/base/list_events.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_control.h"
#include "util/data_files.h"
#include "util/image_database.h"

namespace {

using gui::ConditionalListStyle;
using gui::ListStyle;
using gui::SuperList;
using gui::SuperListBox;
using gui::SuperListColumn;
using gui::SuperListField;
using util::Variant;

// Columns: id, name, amount, checked.
util::DataSourceManual* Rows(const std::vector<std::wstring>& names) {
  auto* source = new util::DataSourceManual(std::vector<util::DataSourceField>{
      {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"amount", util::VariantInt},
      {L"checked", util::VariantBool}});
  // Ids count from 1 while rows count from 0, so row r has id r + 1. That is why a rule such as
  // "[id] == 4" hits row 3 and key "1" names row 0.
  int id = 0;
  for (const std::wstring& name : names) {
    ++id;
    // The amount is ten times the id, so it sorts in the same order as the stored rows, while the
    // names may not.
    source->AddRow({Variant(id), Variant(name), Variant(id * 10), Variant(false)});
  }
  return source;
}

util::DataSourceManual* Rows(int count) {
  std::vector<std::wstring> names;
  // The number in a name is the row index, not the id: "row 2" sits at index 2 and has id 3.
  for (int i = 0; i < count; ++i) names.push_back(L"row " + std::to_wstring(i));
  return Rows(names);
}

// Cells are read-only unless the caller asks otherwise, so tests that need the edit path must pass
// editable or set it on the column afterwards.
SuperListField Field(util::DataSource* source, const wchar_t* name, bool editable = false, int editor = 0) {
  return SuperListField(source, name, 0, L"", editor, editable, 0);
}

// The 0.5 widths are shares of the free width. The header tests overwrite them, with 100 for a
// width in pixels and with 1.0 for a column that takes the whole rest, so a value up to 1 is a
// share here.
std::vector<SuperListColumn> NameAmount(util::DataSource* source, bool editable = false) {
  return {SuperListColumn("Name", Field(source, L"name", editable), 0, 0.5),
          SuperListColumn("Amount", Field(source, L"amount", editable), 0, 0.5)};
}

// One caught command event.
struct Command {
  wxEventType type;
  int row;
  // In these tests 16 accompanies a selection report and 8 a row command, that is, a button or
  // menu event.
  long extra;
  // Row commands made with the mouse carry the pointer position as "x,y"; those made with a key
  // carry an empty text.
  wxString text;
};

// Builds a frame with a panel and records the command events that climb from a list up to the
// frame. Tests create a list with MakeBound or MakeList, feed it events through Mouse, Click or
// SendKey, then read the result with TakeCommands. Lists are children of the panel and go with the
// frame, unless a test destroys its list earlier to start a fresh round.
class ListInputTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so overlay_ comes before frame_ and the
  // scrolling variable is in place before the fixture's first window exists.
  ListInputTest()
      : overlay_("GTK_OVERLAY_SCROLLING", "0"),
        frame_(new wxFrame(nullptr, wxID_ANY, "list input", wxDefaultPosition, wxSize(640, 480))),
        host_(new wxPanel(frame_)) {
    // The event types are runtime values here, so each is wrapped in a wxEventTypeTag to tell Bind
    // which event class the handler takes.
    for (wxEventType type : {wxEVT_LISTBOX, wxEVT_BUTTON, wxEVT_COMMAND_RIGHT_CLICK}) {
      frame_->Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& event) {
        // The values are copied because the event does not outlive the handler. There is no Skip,
        // so the frame is where these events end.
        commands_.push_back({event.GetEventType(), event.GetInt(), event.GetExtraLong(), event.GetString()});
      });
    }
  }
  ~ListInputTest() override {
    // Destroy on a top-level window only queues the deletion; the idle pass carries it out. Both
    // happen in the destructor body, while commands_, which the bound handlers write to, still
    // exists.
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  SuperList* MakeList(long style = 0, const wxSize& size = wxSize(400, 200)) {
    auto* list = new SuperList(host_, wxID_ANY, wxPoint(0, 0), size, style);
    // Showing the frame again for a second list in the same test does no harm: Show on a visible
    // window changes nothing.
    frame_->Show();
    return list;
  }

  // A list over the rows with the name and amount columns.
  SuperList* MakeBound(util::DataSourceManual* source, long style = 0, bool editable = false,
                       const wxSize& size = wxSize(400, 200)) {
    SuperList* list = MakeList(style, size);
    // "id" is the key field, so a row's key is its id as text, and SelectByKey("1") means the row
    // with id 1.
    list->SetDataSource(source, "id", true);
    list->SetColumns(NameAmount(source, editable));
    return list;
  }

  // Sends one made-up mouse event and returns when its handlers have run. Whatever those handlers
  // post is still queued then, which is why TakeCommands runs the pending events first.
  static void Mouse(wxWindow* window, wxEventType type, const wxPoint& at, int modifiers = wxMOD_NONE,
                    bool leftDown = false) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetId(window->GetId());
    event.SetEventObject(window);
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    // This flag tells a drag from a hover: a motion event counts as dragging only if a button is
    // marked as down, so drags must pass leftDown on each motion.
    event.m_leftDown = leftDown;
    // Going through GetEventHandler instead of the window itself lets handlers pushed on top of
    // the window see the event first, as they would with real input.
    window->GetEventHandler()->ProcessEvent(event);
  }
  static void Click(wxWindow* window, const wxPoint& at, int modifiers = wxMOD_NONE) {
    // The press says the left button is down and the release does not, as wxWidgets reports them.
    // Both carry the same modifiers.
    Mouse(window, wxEVT_LEFT_DOWN, at, modifiers, true);
    Mouse(window, wxEVT_LEFT_UP, at, modifiers);
  }
  // A point inside a row of the body, x pixels from its left.
  static wxPoint At(SuperListBox* body, int row, int x = 60) { return wxPoint(x, body->GetRowTop(row) + 4); }

  std::vector<Command> TakeCommands() {
    // Posted events have to run before the list is taken, or a command still in the queue would
    // turn up in the next call and be blamed on the wrong step.
    wxTheApp->ProcessPendingEvents();
    std::vector<Command> taken;
    // The swap leaves commands_ empty, so each call returns only what arrived since the last one.
    taken.swap(commands_);
    return taken;
  }

  // Must stay declared above frame_, since the declaration order decides which is set up first.
  testsupport::ScopedEnv overlay_;
  // Owned by wxWidgets and released through Destroy in the destructor, never with delete.
  wxFrame* frame_;
  wxPanel* host_;
  std::vector<Command> commands_;
};

// ---- Mouse -----------------------------------------------------------------------------------

TEST_F(ListInputTest, AClickSelectsAndReportsTheRowOnce) {
  SuperList* list = MakeBound(Rows(5));
  SuperListBox* body = list->GetListBox();
  Click(body, At(body, 2));
  EXPECT_EQ(body->GetSelection(), 2);
  EXPECT_FALSE(body->HasCapture()) << "the release lets the mouse go";
  std::vector<Command> commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u) << "the list box's own selection event stops in the body";
  EXPECT_EQ(commands[0].type, wxEVT_LISTBOX);
  EXPECT_EQ(commands[0].row, 2);
  EXPECT_EQ(commands[0].extra, 16);
  // The cell container keeps a focus row of its own next to the list box's selection, and a click
  // has to move both.
  EXPECT_EQ(body->GetCellContainer()->GetFocusRow(), 2);

  Click(body, At(body, 2));
  EXPECT_TRUE(TakeCommands().empty()) << "the same row again reaches nobody";
}

TEST_F(ListInputTest, ShiftAndControlNeverExtendTheSelection) {
  // The multiple style matters here: in a single-selection list the counts below would be 1
  // whatever the modifiers did.
  SuperList* list = MakeBound(Rows(5), wxLB_MULTIPLE);
  SuperListBox* body = list->GetListBox();
  ASSERT_TRUE(body->HasMultipleSelection());
  Click(body, At(body, 0));
  // A plain multiple-selection list box would extend from row 0 to row 3 and have four rows
  // selected. Here the click counts as a plain one and leaves row 3 alone.
  Click(body, At(body, 3), wxMOD_SHIFT);
  EXPECT_EQ(body->GetSelectedCount(), 1u);
  EXPECT_TRUE(body->IsSelected(3));
  // Control would normally add row 1 to row 3. The count of 1 shows that row 3 was dropped.
  Click(body, At(body, 1), wxMOD_CONTROL);
  EXPECT_EQ(body->GetSelectedCount(), 1u);
  EXPECT_TRUE(body->IsSelected(1));
}

TEST_F(ListInputTest, DraggingOverAMultipleSelectionListSelectsTheRange) {
  SuperList* list = MakeBound(Rows(8), wxLB_MULTIPLE);
  SuperListBox* body = list->GetListBox();
  // The press fixes the row the range starts from; later motions move only the other end.
  Mouse(body, wxEVT_LEFT_DOWN, At(body, 1), wxMOD_NONE, true);
  EXPECT_EQ(body->GetDragRow(), 1);
  Mouse(body, wxEVT_MOTION, At(body, 4), wxMOD_NONE, true);
  // Each of the 8 rows is checked, so a row wrongly selected outside 1 to 4 fails as well as one
  // left out inside.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(body->IsSelected(row), row >= 1 && row <= 4) << "row " << row;
  // Back up: the run below the new end goes.
  Mouse(body, wxEVT_MOTION, At(body, 2), wxMOD_NONE, true);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(body->IsSelected(row), row >= 1 && row <= 2) << "row " << row;
  Mouse(body, wxEVT_LEFT_UP, At(body, 2));
  EXPECT_FALSE(body->HasCapture());
}

TEST_F(ListInputTest, TheWheelScrollsByItsLinesAndIsConsumed) {
  // Rows moved are rotation / delta * lines, and a positive rotation goes up: 120 / 120 * 3 = 3,
  // so 5 becomes 2; -240 / 120 * 3 = -6, so 5 becomes 11. With a delta of 0 there is nothing to
  // divide by, and the expected 3 is the start 5 less the bare rotation of 2.
  const struct {
    int rotation, delta, lines, from, expected;
  } cases[] = {{120, 120, 3, 5, 2}, {-240, 120, 3, 5, 11}, {2, 0, 3, 5, 3}};
  // Forty rows in 120 pixels leave enough rows below for row 11 to be the first visible one
  // without hitting the end of the scroll range.
  SuperList* list = MakeBound(Rows(40), 0, false, wxSize(300, 120));
  SuperListBox* body = list->GetListBox();
  for (const auto& c : cases) {
    // Every case starts from its own row, so one case's scrolling does not carry over to the next.
    body->ScrollToRow(c.from);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(At(body, c.from));
    wheel.m_wheelRotation = c.rotation;
    wheel.m_wheelDelta = c.delta;
    wheel.m_linesPerAction = c.lines;
    wheel.SetEventObject(body);
    // ProcessEvent returns true only if a handler took the event without skipping it, so this is
    // the check that the wheel does not also scroll a parent.
    EXPECT_TRUE(body->GetEventHandler()->ProcessEvent(wheel)) << c.rotation;
    EXPECT_EQ(static_cast<int>(body->GetVisibleRowsBegin()), c.expected) << c.rotation << "/" << c.delta;
  }
}

// Adds lists with an image in the gutter left of the cells. The image acts as a button for its
// row: it is armed by a press and fires if the release lands on it too.
class GutterTest : public ListInputTest {
 protected:
  SuperListBox* MakeGutterList(bool readOnly = false) {
    SuperList* list = MakeBound(Rows(5));
    wxBitmap image(12, 12);
    {
      // The inner scope ends the memory DC before the bitmap is used; a bitmap still selected into
      // a DC must not be drawn or copied elsewhere.
      wxMemoryDC dc(image);
      dc.SetBackground(*wxRED_BRUSH);
      dc.Clear();
    }
    SuperListBox* body = list->GetListBox();
    body->SetRowImage(gui::ButtonBitmaps(image));
    if (readOnly) list->SetReadOnly(true);
    // Row 3 keeps no image.
    list->AddRowStyle(ConditionalListStyle(L"[id] == 4", ListStyle(wxNullBrush, 0x400)));
    return body;
  }
  static wxPoint ImageCentre(SuperListBox* body, int row) {
    // The box is asked from the body instead of being computed, so the tests hold wherever the
    // image is placed within its row.
    const wxRect box = body->GetRowImageBox(row);
    return box.GetTopLeft() + wxPoint(box.width / 2, box.height / 2);
  }
};

TEST_F(GutterTest, PressingTheRowImageAndReleasingOnItActivatesTheRow) {
  SuperListBox* body = MakeGutterList();
  // The gutter is 10 pixels wider than the 12-pixel image.
  ASSERT_EQ(body->GetGutterWidth(), 22);
  const wxPoint centre = ImageCentre(body, 1);
  // A motion without a button comes first, as it would with a real pointer, and makes the row hot
  // before it is pressed.
  Mouse(body, wxEVT_MOTION, centre);
  EXPECT_EQ(body->GetHotRow(), 1);
  Mouse(body, wxEVT_LEFT_DOWN, centre, wxMOD_NONE, true);
  EXPECT_EQ(body->GetLeftPressedRow(), 1);
  // Capture lets the body get the release even if the pointer has left it; without it the pressed
  // row could stay armed.
  EXPECT_TRUE(body->HasCapture());
  Mouse(body, wxEVT_LEFT_UP, centre);
  EXPECT_FALSE(body->HasCapture());
  EXPECT_EQ(body->GetLeftPressedRow(), -1);
  std::vector<Command> commands = TakeCommands();
  // The press may have reported a selection as well, so only the last command is looked at.
  ASSERT_FALSE(commands.empty());
  const Command& activated = commands.back();
  EXPECT_EQ(activated.type, wxEVT_BUTTON);
  EXPECT_EQ(activated.row, 1);
  EXPECT_EQ(activated.extra, 8);
  EXPECT_EQ(activated.text, wxString::Format("%d,%d", centre.x, centre.y));
}

TEST_F(GutterTest, ReleasingElsewhereReportsASelectionInstead) {
  SuperListBox* body = MakeGutterList();
  Mouse(body, wxEVT_LEFT_DOWN, ImageCentre(body, 1), wxMOD_NONE, true);
  // Throws away what the press itself reported, so the count below covers the release alone.
  TakeCommands();
  // Still in the gutter, but off the image: the row under the mouse is reported.
  const wxPoint below(ImageCentre(body, 2).x, body->GetRowImageBox(2).GetBottom() + 2);
  Mouse(body, wxEVT_LEFT_UP, below);
  std::vector<Command> commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].type, wxEVT_LISTBOX);
  // Two pixels under the image may fall in row 2 or already in the next one, depending on the row
  // height. The hit test supplies the expected row instead of a fixed number.
  EXPECT_EQ(commands[0].row, body->VirtualHitTest(below.y));
  EXPECT_EQ(commands[0].extra, 16);
}

TEST_F(GutterTest, ARowWithoutImageOnlySelects) {
  SuperListBox* body = MakeGutterList();
  // Row 3 has id 4, the one the 0x400 rule in MakeGutterList applies to. The press still lands in
  // the gutter, but no image is there to arm.
  const wxPoint centre = ImageCentre(body, 3);
  Mouse(body, wxEVT_LEFT_DOWN, centre, wxMOD_NONE, true);
  EXPECT_EQ(body->GetLeftPressedRow(), -1);
  EXPECT_FALSE(body->HasCapture());
  EXPECT_EQ(body->GetSelection(), 3) << "the list box's own selection";
  Mouse(body, wxEVT_LEFT_UP, centre);
  // Selection reports are allowed here; only the row's button command must stay out.
  for (const Command& command : TakeCommands()) EXPECT_NE(command.type, wxEVT_BUTTON);
}

TEST_F(GutterTest, ARightClickOnTheImageSelectsAndAsksForTheMenu) {
  for (bool readOnly : {false, true}) {
    SuperListBox* body = MakeGutterList(readOnly);
    const wxPoint centre = ImageCentre(body, 2);
    Mouse(body, wxEVT_MOTION, centre);
    Mouse(body, wxEVT_RIGHT_DOWN, centre);
    // The press is tracked in a read-only list too; it is on release that the two cases differ.
    EXPECT_EQ(body->GetRightPressedRow(), 2);
    Mouse(body, wxEVT_RIGHT_UP, centre);
    EXPECT_EQ(body->GetRightPressedRow(), -1);
    EXPECT_FALSE(body->HasCapture());
    std::vector<Command> commands = TakeCommands();
    if (readOnly) {
      EXPECT_TRUE(commands.empty()) << "a read-only list has no row menu";
    } else {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].type, wxEVT_COMMAND_RIGHT_CLICK);
      EXPECT_EQ(commands[0].row, 2);
      EXPECT_EQ(commands[0].extra, 8);
      EXPECT_EQ(commands[0].text, wxString::Format("%d,%d", centre.x, centre.y));
      EXPECT_EQ(body->GetSelection(), 2);
    }
    // The body's parent is the list. Removing it here keeps the first round's list from lying
    // under the second one at the same place.
    body->GetParent()->Destroy();
  }
}

TEST_F(ListInputTest, ALockedRowIsNeitherReportedNorFocused) {
  SuperList* list = MakeBound(Rows(4));
  // The rule matches id 2, which is row 1. FocusFirstEditableCellSkipsReadOnlyCells puts the same
  // 0x200 flag on a single field, where it locks just that cell.
  list->AddRowStyle(ConditionalListStyle(L"[id] == 2", ListStyle(wxNullBrush, 0x200)));
  SuperListBox* body = list->GetListBox();
  Click(body, At(body, 1));
  EXPECT_EQ(body->GetSelection(), 1) << "the list box still selects it";
  EXPECT_TRUE(TakeCommands().empty());
  // Row 2 has no such style and serves as the control: it shows that reports still work and that
  // the silence above came from the lock.
  Click(body, At(body, 2));
  std::vector<Command> commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].row, 2);
}

TEST_F(ListInputTest, TheBodyUnderTheMouseIsForgottenWithTheBody) {
  SuperList* list = MakeBound(Rows(2));
  SuperListBox* body = list->GetListBox();
  // GetBodyUnderMouse is static, so one value is shared by all lists. Enter sets it and leave
  // clears it.
  Mouse(body, wxEVT_ENTER_WINDOW, At(body, 0));
  EXPECT_EQ(SuperListBox::GetBodyUnderMouse(), body);
  Mouse(body, wxEVT_LEAVE_WINDOW, At(body, 0));
  EXPECT_EQ(SuperListBox::GetBodyUnderMouse(), nullptr);
  Mouse(body, wxEVT_ENTER_WINDOW, At(body, 0));
  // Deleted directly so that the body is gone before the next line. No leave event comes in this
  // case, so the body's own end has to clear the shared pointer, or it would point to freed
  // memory. The deleted list also leaves its parent's child list, so the frame does not delete it
  // again.
  delete list;
  EXPECT_EQ(SuperListBox::GetBodyUnderMouse(), nullptr);
}

// ---- Keys ------------------------------------------------------------------------------------

TEST_F(ListInputTest, ReturnF10AndShiftF10AskForRowCommands) {
  // Return and the keypad Enter activate the row only if the list has no editable cells; F10 does
  // so in an editable list as well. Shift+F10 asks for the menu unless the list is read-only.
  // Without a selected row, Return does nothing.
  const struct {
    int code, modifiers;
    bool editable, readOnly;
    int row;
    wxEventType expected;  // wxEVT_NULL: nothing
  } cases[] = {
      {WXK_RETURN, wxMOD_NONE, false, false, 1, wxEVT_BUTTON},
      {WXK_NUMPAD_ENTER, wxMOD_NONE, false, false, 2, wxEVT_BUTTON},
      {WXK_RETURN, wxMOD_NONE, true, false, 1, wxEVT_NULL},
      {WXK_F10, wxMOD_NONE, true, false, 1, wxEVT_BUTTON},
      {WXK_F10, wxMOD_SHIFT, false, false, 2, wxEVT_COMMAND_RIGHT_CLICK},
      {WXK_F10, wxMOD_SHIFT, false, true, 2, wxEVT_NULL},
      {WXK_RETURN, wxMOD_NONE, false, false, wxNOT_FOUND, wxEVT_NULL},
  };
  for (const auto& c : cases) {
    SuperList* list = MakeBound(Rows(4), 0, c.editable);
    list->SetReadOnly(c.readOnly);
    SuperListBox* body = list->GetListBox();
    body->SetSelection(c.row);
    // Keys pass through the cell container first, so its focus is put on the same row as the
    // selection. With no row there is no cell to focus.
    if (c.row >= 0) body->GetCellContainer()->SetFocusCell(c.row, 0);
    SendKey(body, wxEVT_KEY_DOWN, c.code, c.modifiers);
    std::vector<Command> commands = TakeCommands();
    const std::string name = std::to_string(c.code) + (c.modifiers ? " shift" : "") + (c.editable ? " editable" : "");
    if (c.expected == wxEVT_NULL) {
      // A silent case may still report a selection, so only the two row commands are ruled out,
      // not every event.
      for (const Command& command : commands) {
        EXPECT_NE(command.type, wxEVT_BUTTON) << name;
        EXPECT_NE(command.type, wxEVT_COMMAND_RIGHT_CLICK) << name;
      }
    } else {
      ASSERT_EQ(commands.size(), 1u) << name;
      EXPECT_EQ(commands[0].type, c.expected) << name;
      EXPECT_EQ(commands[0].row, c.row) << name;
      EXPECT_EQ(commands[0].extra, 8) << name;
      // A key has no pointer position to report, unlike the mouse commands, whose text is "x,y".
      EXPECT_EQ(commands[0].text, "") << name;
    }
    // The next case needs other columns and another read-only state, so it gets a new list at the
    // same place.
    list->Destroy();
  }
}

TEST_F(ListInputTest, SpaceWithoutASelectedRowIsConsumed) {
  SuperList* list = MakeBound(Rows(3));
  SuperListBox* body = list->GetListBox();
  EXPECT_FALSE(SendKey(body, wxEVT_KEY_DOWN, WXK_SPACE));
  // Nothing was selected beforehand, so a selected row here would mean that the space had got
  // through to the list box's own key handling.
  EXPECT_EQ(body->GetSelection(), wxNOT_FOUND) << "the list box never saw it";
}

// The key travels on if the list cannot use it: Page Up on row 0, or either page key with no
// selected row. Page Up on row 2 and Page Down on row 0 of four stay in the list.
TEST_F(ListInputTest, PageUpOnTheFirstRowTravelsUpToTheParents) {
  const struct {
    int code, row;
    bool propagates;
  } cases[] = {{WXK_PAGEUP, 0, true}, {WXK_PAGEUP, 2, false}, {WXK_PAGEDOWN, wxNOT_FOUND, true},
               {WXK_PAGEDOWN, 0, false}, {WXK_PAGEUP, wxNOT_FOUND, true}};
  SuperList* list = MakeBound(Rows(4));
  SuperListBox* body = list->GetListBox();
  for (const auto& c : cases) {
    body->SetSelection(c.row);
    // Built by hand instead of with SendKey, because the test reads the event after it was
    // handled. Each case needs a new one, as the propagation level is stored in the event itself.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = c.code;
    key.SetEventObject(body);
    body->GetEventHandler()->ProcessEvent(key);
    // wxWidgets does not pass key-down events to parents by default, so a true here means that a
    // handler turned propagation on.
    EXPECT_EQ(key.ShouldPropagate(), c.propagates) << c.code << " on row " << c.row;
  }
}

TEST_F(ListInputTest, KeyUpsOfTheMovingKeysReportTheCurrentRow) {
  const struct {
    int code, row;
    bool reported;
  } cases[] = {{WXK_DOWN, 1, true},  {WXK_UP, 2, true},     {WXK_PAGEDOWN, 3, true}, {WXK_PAGEUP, 0, true},
               {WXK_HOME, 1, true},  {WXK_END, 3, true},    {WXK_LEFT, 2, false},    {'A', 0, false}};
  SuperList* list = MakeBound(Rows(4));
  SuperListBox* body = list->GetListBox();
  for (const auto& c : cases) {
    // Setting the selection from code and then sending only the key-up separates the report from
    // the movement: the row must be the one already selected, not one further on.
    body->SetSelection(c.row);
    SendKey(body, wxEVT_KEY_UP, c.code);
    std::vector<Command> commands = TakeCommands();
    if (!c.reported) {
      // Left and a letter do not change the row, so their release must not look like a selection.
      EXPECT_TRUE(commands.empty()) << c.code;
      continue;
    }
    ASSERT_EQ(commands.size(), 1u) << c.code;
    EXPECT_EQ(commands[0].type, wxEVT_LISTBOX);
    EXPECT_EQ(commands[0].row, c.row) << c.code;
    EXPECT_EQ(commands[0].extra, 16);
  }
}

TEST_F(ListInputTest, CharactersGoUpToThePanelOnceAndNeverComeBack) {
  SuperList* list = MakeBound(Rows(3));
  SuperListBox* body = list->GetListBox();
  int atBody = 0, atPanel = 0;
  body->Bind(wxEVT_CHAR, [&](wxKeyEvent& event) {
    ++atBody;
    // The Skip is needed: without it the event would end at this counter and never get to the
    // handling that passes it to the panel.
    event.Skip();
  });
  list->Bind(wxEVT_CHAR, [&](wxKeyEvent& event) {
    // The copy meant for the panel is recognised by the position (-99, -99) together with the
    // panel's own id. Any other character event that passes is not counted.
    if (event.GetPosition() == wxPoint(-99, -99) && event.GetId() == list->GetId()) ++atPanel;
    event.Skip();
  });
  SendKey(body, wxEVT_CHAR, 'q');
  // The second round delivers whatever the first one queued. A copy sent back to the body would
  // arrive then and raise atBody to 2.
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(atPanel, 1);
  EXPECT_EQ(atBody, 1) << "the panel keeps the body's own characters";
}

TEST_F(ListInputTest, TabWalksTheEditableCellsThenPostsPastTheEnd) {
  SuperList* list = MakeBound(Rows(2), 0, true);
  SuperListBox* body = list->GetListBox();
  gui::ThinContainerListBox* cells = body->GetCellContainer();
  wxString pastEnd;
  frame_->Bind(gui::EVT_SUPERLIST_PAST_END(), [&](gui::SuperListEvent& event) { pastEnd = event.text; });
  // Starts in row 0 with the cell keyed "0000", so that the first Tab has a place to move on from.
  body->FocusCell(0, 0);
  // The edit controls learn their cells' widths when painted.
  for (const char* key : {"0000", "0001"}) cells->PrepareControl(key, 0, 0, nullptr);
  // With two rows and two editable columns the walk goes across, then down: "0001" in row 0,
  // "0000" in row 1, "0001" in row 1. The fourth Tab, sent after the loop, has no cell left.
  const struct {
    int row;
    const char* key;
  } steps[] = {{0, "0001"}, {1, "0000"}, {1, "0001"}};
  for (const auto& step : steps) {
    SendKey(body, wxEVT_KEY_DOWN, WXK_TAB);
    EXPECT_EQ(cells->GetFocusRow(), step.row);
    EXPECT_EQ(cells->GetFocusKey(), step.key);
  }
  EXPECT_EQ(body->GetSelection(), 1);
  SendKey(body, wxEVT_KEY_DOWN, WXK_TAB);
  // The past-end event is posted, not sent, so the test has to let the event loop run until the
  // handler has stored the text.
  ASSERT_TRUE(YieldUntil([&] { return !pastEnd.empty(); }));
  // This is the index of the last row; its id would be 2.
  EXPECT_EQ(pastEnd, "1");
  EXPECT_EQ(cells->GetFocusRow(), 1) << "the focus stays in the last row";
}

// ---- Focus -----------------------------------------------------------------------------------

void SendFocus(SuperListBox* body, wxEventType type, wxWindow* other) {
  wxFocusEvent event(type, body->GetId());
  // For a focus gain this is the window that lost the focus, and for a loss the one that gets it.
  // The body decides by it whether the focus came from outside.
  event.SetWindow(other);
  event.SetEventObject(body);
  body->GetEventHandler()->ProcessEvent(event);
}

TEST_F(ListInputTest, FocusFromOutsideSelectsTheFirstVisibleRowOnce) {
  SuperList* list = MakeBound(Rows(30), 0, false, wxSize(300, 120));
  SuperListBox* body = list->GetListBox();
  int copies = 0;
  list->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& event) {
    // The panel gets a copy that names the panel itself as its object; checking for that leaves
    // out the body's original event.
    if (event.GetEventObject() == list) ++copies;
    event.Skip();
  });
  // Moves the first visible row away from 0, so that picking the first visible row and picking the
  // first row give different results.
  body->ScrollToRow(6);
  SendFocus(body, wxEVT_SET_FOCUS, body);
  EXPECT_EQ(body->GetSelection(), wxNOT_FOUND) << "from inside the body nothing moves";
  EXPECT_TRUE(list->BodyHasFocus());
  SendFocus(body, wxEVT_SET_FOCUS, frame_);
  EXPECT_EQ(body->GetSelection(), 6);
  EXPECT_EQ(body->GetCellContainer()->GetFocusRow(), 6);
  // One copy for the gain from inside the body and one for the gain from the frame: the copy is
  // sent even when the selection stays as it is.
  EXPECT_EQ(copies, 2) << "the panel's handler sees each gain";
  // A selected row with a key stays.
  body->SetSelection(8);
  SendFocus(body, wxEVT_SET_FOCUS, frame_);
  EXPECT_EQ(body->GetSelection(), 8);
  SendFocus(body, wxEVT_KILL_FOCUS, frame_);
  EXPECT_FALSE(list->BodyHasFocus());
}

TEST_F(ListInputTest, FocusFirstEditableCellSkipsReadOnlyCells) {
  util::DataSourceManual* source = Rows(4);
  SuperList* list = MakeList();
  list->SetDataSource(source, "id", true);
  std::vector<SuperListColumn> columns = NameAmount(source);
  // Only Amount is editable, so column 0 is passed over in every row.
  columns[1].fields[0].editable = true;
  // Id 1 is row 0, so its Amount cell is locked too. The first cell that can take the focus is
  // therefore "0001" in row 1.
  columns[1].fields[0].AddConditionalStyle(L"[id] == 1", ListStyle(wxNullBrush, 0x200));
  list->SetColumns(columns);
  SuperListBox* body = list->GetListBox();
  list->FocusFirstEditableCell();
  gui::ThinContainerListBox* cells = body->GetCellContainer();
  EXPECT_EQ(cells->GetFocusRow(), 1);
  EXPECT_EQ(cells->GetFocusKey(), "0001");
  EXPECT_EQ(body->GetSelection(), 1);
  // The source's current row has to follow the focus, since it is kept apart from the list's
  // selection.
  EXPECT_EQ(source->GetCurrentRow(), 1);
  // Moves the selection but not the cell focus, so the second call finds a focused cell and must
  // leave it, although the selection is now elsewhere.
  body->SetSelection(3);
  list->FocusFirstEditableCell();
  EXPECT_EQ(cells->GetFocusRow(), 1) << "a focused cell stays";
}

// ---- Header ----------------------------------------------------------------------------------

class HeaderTest : public ListInputTest {
 protected:
  // Makes a list with titles over source_, so a test that wants other rows must replace source_
  // before the call. An empty layout name matters: such a list neither resizes nor moves its
  // columns.
  SuperList* MakeHeaderList(long style, const std::vector<SuperListColumn>& columns, const wxString& layout = "") {
    SuperList* list = MakeList(gui::kListColumnHeaders | style);
    list->SetDataSource(source_, "id", true);
    list->SetColumns(columns, layout);
    // A test that makes several lists binds this several times. The handler does not skip, so only
    // the newest binding runs and each event is stored once.
    frame_->Bind(gui::EVT_SUPERLIST_LAYOUT(), [this](gui::SuperListEvent& event) { layouts_.push_back(event.text); });
    return list;
  }
  // The x in the middle of a column's title.
  static int TitleX(SuperList* list, size_t column) {
    // Sums the widths of the columns before this one and adds half of its own. With no gutter and
    // widths 100 and 300, title 0 is at 50 and title 1 at 100 + 150 = 250.
    int x = list->GetListBox()->GetGutterWidth();
    const std::vector<int> widths = list->GetListBox()->GetColumnWidths();
    for (size_t c = 0; c < column; ++c) x += widths[c];
    return x + widths[column] / 2;
  }
  static int BorderX(SuperList* list, size_t column) {
    int x = list->GetListBox()->GetGutterWidth();
    const std::vector<int> widths = list->GetListBox()->GetColumnWidths();
    // The column's own width is included, so the result is its right edge: with widths 100 and
    // 300, border 0 is at 100 and border 1 at 400.
    for (size_t c = 0; c <= column; ++c) x += widths[c];
    return x;
  }
  std::vector<std::wstring> Names() {
    std::vector<std::wstring> names;
    // Field 1 is the name. The rows are read from the source, not from the list, because sorting
    // reorders the source itself.
    for (int row = 0; row < source_->GetRowCount(); ++row) names.push_back(source_->GetString(1, row));
    return names;
  }
  void TakeLayouts() {
    // Delivers the posted layout events into layouts_ but does not empty it, so counts add up over
    // a test.
    wxTheApp->ProcessPendingEvents();
  }

  // The names are out of order both ways, so the stored, ascending and descending orders all
  // differ.
  util::DataSourceManual* source_ = Rows({L"Delta", L"Alpha", L"Charlie", L"Bravo"});
  std::vector<wxString> layouts_;
};

TEST_F(HeaderTest, ClicksCycleTheSortAndItsImageAndKeepTheSelectedKey) {
  // The images are PNG data, which wxImage can decode only after its handlers are installed.
  wxInitAllImageHandlers();
  testsupport::TempDir dir;
  const auto archive = dir.path() / "images.dat";
  // One plain colour for each image, so a single pixel tells which one was drawn.
  const wxColour asc(200, 0, 0), desc(0, 200, 0), none(0, 0, 200);
  ASSERT_TRUE(testzip::Write(archive, {{"sort_asc.png", PngBytes(asc)},
                                       {"sort_desc.png", PngBytes(desc)},
                                       {"sort_none.png", PngBytes(none)}}));
  util::RegisterDataFile(L"image", archive.wstring());
  SuperList* list = MakeHeaderList(0, NameAmount(source_));
  SuperListBox* body = list->GetListBox();
  list->SelectByKey("1");  // Delta, row 0
  const std::vector<std::wstring> stored = {L"Delta", L"Alpha", L"Charlie", L"Bravo"};
  const std::vector<std::wstring> ascending = {L"Alpha", L"Bravo", L"Charlie", L"Delta"};
  const std::vector<std::wstring> descending = {L"Delta", L"Charlie", L"Bravo", L"Alpha"};
  // The direction runs 0 ascending, 1 descending, 2 unsorted. The fourth click shows that it wraps
  // round to 0 instead of staying unsorted.
  const struct {
    int direction;
    const std::vector<std::wstring>* names;
    wxColour image;
  } steps[] = {{0, &ascending, asc}, {1, &descending, desc}, {2, &stored, none}, {0, &ascending, asc}};
  for (const auto& step : steps) {
    Click(list, wxPoint(TitleX(list, 0), 10));
    EXPECT_EQ(list->GetSortColumn(), 0);
    EXPECT_EQ(list->GetSortDirection(), step.direction);
    EXPECT_EQ(Names(), *step.names) << "direction " << step.direction;
    EXPECT_EQ(list->GetSelectedKey(), "1") << "the key is selected again, wherever its row went";
    EXPECT_FALSE(list->HasCapture());
    // The image sits at the right end of the title cell.
    wxBitmap strip(body->GetAvailableWidth() + 40, list->GetHeaderHeight());
    {
      // The header is painted into a bitmap, so the check does not depend on what the screen
      // shows. The DC is closed before the bitmap is turned into an image.
      wxMemoryDC dc(strip);
      list->PaintHeader(dc);
    }
    const wxRect cell = body->GetColumns()[0].rect;
    const wxImage shot = strip.ConvertToImage();
    // The extra 1 moves the sample just inside the image, away from its edge. For a cell at 0 with
    // a width of 200 the point is x = 200 - 4 - 4 + 1 = 193, y = 16 / 2 + 1 = 9.
    const int x = cell.x + cell.width - 4 - 4 + 1, y = (20 - 4) / 2 + 1;
    EXPECT_EQ(wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)), step.image)
        << "direction " << step.direction;
  }
  // The first title was last left at ascending. Direction 0 here shows that a new column starts
  // its own cycle instead of going on to descending.
  Click(list, wxPoint(TitleX(list, 1), 10));
  EXPECT_EQ(list->GetSortColumn(), 1);
  EXPECT_EQ(list->GetSortDirection(), 0) << "another title sorts ascending";
  // Images and data files are held outside the fixture, so they are dropped here to keep this
  // test's pictures out of later ones.
  util::ClearImages();
  util::CloseDataFiles();
}

// The third click on a child record's title drops the order as a main field's third click does:
// the stored order without a filter, the last order with one.
TEST_F(HeaderTest, TheThirdClickOnAChildFieldUnsortsAsAMainFieldDoes) {
  for (bool filtered : {false, true}) {
    // Indexed by childField and then by click, so orders[1][2] is the child field's order after
    // the third click.
    std::vector<std::vector<std::wstring>> orders[2];
    for (int childField = 0; childField < 2; ++childField) {
      source_ = Rows({L"b", L"c", L"a"});
      // Ids start at 1, so this filter lets all rows through. It is there only so that the source
      // has a filter, which changes what the third click does.
      if (filtered) source_->AddFilter(L"[id] > 0");
      // Each row's one child record carries the same letter as its name.
      util::DataSourceManual letters({{L"app", util::VariantInt}, {L"letter", util::VariantString}});
      letters.AddRow({Variant(1), Variant(L"b")});
      letters.AddRow({Variant(2), Variant(L"c")});
      letters.AddRow({Variant(3), Variant(L"a")});
      SuperList* list = MakeList(gui::kListColumnHeaders);
      list->SetDataSource(source_, "id", true);
      list->SetDataSource(&letters, "app", false, false);
      list->SetColumns({SuperListColumn("Letter", childField ? Field(&letters, L"letter") : Field(source_, L"name"),
                                        0, 1.0)});
      for (int click = 0; click < 3; ++click) {
        Click(list, wxPoint(TitleX(list, 0), 10));
        // From b, c, a the clicks give a, b, c, then c, b, a. The third gives b, c, a again
        // without a filter and stays at c, b, a with one.
        orders[childField].push_back(Names());
      }
      // The list reads from letters, a local of this loop pass, so it has to be gone before the
      // pass ends.
      list->Destroy();
      wxTheApp->ProcessIdle();
    }
    // The main field's run is the reference; the child field has to match it after each of the
    // three clicks, not just at the end.
    EXPECT_EQ(orders[1], orders[0]) << (filtered ? "filtered" : "unfiltered");
    EXPECT_EQ(orders[1][2], filtered ? orders[1][1] : std::vector<std::wstring>({L"b", L"c", L"a"}))
        << (filtered ? "the last order stays" : "the stored order comes back");
  }
}

TEST_F(HeaderTest, NoSortStyleAndNoSortColumnsIgnoreClicks) {
  // Sorting can be switched off for the whole list by its style or for one column by its flags;
  // each case uses only one of the two.
  const struct {
    long style;
    int flags;
  } cases[] = {{gui::kListNoSort, 0}, {0, gui::kColumnNoSort}};
  for (const auto& c : cases) {
    source_ = Rows({L"Delta", L"Alpha"});
    std::vector<SuperListColumn> columns = NameAmount(source_);
    columns[0].flags = c.flags;
    SuperList* list = MakeHeaderList(c.style, columns);
    Click(list, wxPoint(TitleX(list, 0), 10));
    EXPECT_EQ(list->GetSortColumn(), -1);
    EXPECT_FALSE(source_->IsSorted());
    // The header states seen in these tests are 0 while a title is moved, 1 for a pressed title in
    // a list without a layout name, 2 during a resize and 3 at rest.
    EXPECT_EQ(list->GetHeaderState(), 3);
    list->Destroy();
  }
}

TEST_F(HeaderTest, APixelColumnResizesDownToThirtyPixelsAndPostsTheLayout) {
  std::vector<SuperListColumn> columns = NameAmount(source_);
  // A width above 1 is taken as pixels, which makes this a fixed column next to the share column
  // Amount.
  columns[0].width = 100;
  SuperList* list = MakeHeaderList(0, columns, "apps");
  SuperListBox* body = list->GetListBox();
  const int border = BorderX(list, 0);
  ASSERT_EQ(border, 100);
  // Two pixels beside the border still count as being on it, so the pointer need not hit it
  // exactly.
  Mouse(list, wxEVT_MOTION, wxPoint(border + 2, 10));
  EXPECT_FALSE(list->IsArrowCursorShown()) << "the resize cursor over a border";
  // Kept as the starting sum of the pixel widths, so the checks below need not know what else it
  // contains.
  const int fixed = body->GetSums().fixed_width;
  Mouse(list, wxEVT_LEFT_DOWN, wxPoint(border + 2, 10), wxMOD_NONE, true);
  EXPECT_EQ(list->GetHeaderState(), 2);
  EXPECT_TRUE(list->IsLayoutChanged());
  // The pointer asks for 100 + (10 - 100) = 10 pixels, which is under the limit, so the width
  // stops at 30.
  Mouse(list, wxEVT_MOTION, wxPoint(10, 10), wxMOD_NONE, true);
  EXPECT_EQ(body->GetColumns()[0].width, 30);
  // The width follows the pointer's distance from the border where the press began.
  Mouse(list, wxEVT_MOTION, wxPoint(border + 50, 10), wxMOD_NONE, true);
  // 100 + 50 = 150, although the press was at border + 2. The two pixels are not subtracted, and
  // the stop at 30 before has left no trace.
  EXPECT_EQ(body->GetColumns()[0].width, 150);
  EXPECT_EQ(body->GetSums().fixed_width, fixed + 50);
  // The minimum width has to grow along with the fixed columns, or the body would not know when it
  // needs to scroll.
  EXPECT_EQ(body->GetMinWidth(), fixed + 50);
  Mouse(list, wxEVT_LEFT_UP, wxPoint(border + 50, 10));
  EXPECT_EQ(list->GetHeaderState(), 3);
  EXPECT_FALSE(list->HasCapture());
  wxTheApp->ProcessPendingEvents();
  ASSERT_FALSE(layouts_.empty());
  EXPECT_EQ(layouts_.back(), "apps");
  EXPECT_EQ(list->GetSortColumn(), -1) << "a resize is not a sort";
}

TEST_F(HeaderTest, SharesStayWithinTheirLimitsAndTheOnlyShareDoesNotResize) {
  // Drags far beyond both ends show the limits. The left column may take all but 0.0001 of the two
  // shares and may shrink to 0.005; what one gains the other loses, so the sum stays 1.
  const struct {
    int to;
    double first, second;
  } drags[] = {{5000, 0.9999, 0.0001}, {-5000, 0.005, 0.995}};
  for (const auto& drag : drags) {
    source_ = Rows({L"Delta", L"Alpha"});
    SuperList* list = MakeHeaderList(0, NameAmount(source_), "apps");
    SuperListBox* body = list->GetListBox();
    const int border = BorderX(list, 0);
    Mouse(list, wxEVT_MOTION, wxPoint(border, 10));
    Mouse(list, wxEVT_LEFT_DOWN, wxPoint(border, 10), wxMOD_NONE, true);
    Mouse(list, wxEVT_MOTION, wxPoint(drag.to, 10), wxMOD_NONE, true);
    Mouse(list, wxEVT_LEFT_UP, wxPoint(drag.to, 10));
    EXPECT_NEAR(body->GetColumns()[0].width, drag.first, 1e-9) << drag.to;
    EXPECT_NEAR(body->GetColumns()[1].width, drag.second, 1e-9) << drag.to;
    EXPECT_NEAR(body->GetSums().share_total, 1.0, 1e-9);
    list->Destroy();
  }

  source_ = Rows({L"Delta", L"Alpha"});
  std::vector<SuperListColumn> columns = NameAmount(source_);
  columns[0].width = 100;
  columns[1].width = 1.0;
  SuperList* list = MakeHeaderList(0, columns, "apps");
  const int border = BorderX(list, 1);
  Mouse(list, wxEVT_MOTION, wxPoint(border - 1, 10));
  Mouse(list, wxEVT_LEFT_DOWN, wxPoint(border - 1, 10), wxMOD_NONE, true);
  // The resize does begin on this border; it is the width that must not change, since a share can
  // grow or shrink only against another share.
  EXPECT_EQ(list->GetHeaderState(), 2);
  Mouse(list, wxEVT_MOTION, wxPoint(border - 80, 10), wxMOD_NONE, true);
  Mouse(list, wxEVT_LEFT_UP, wxPoint(border - 80, 10));
  EXPECT_EQ(list->GetListBox()->GetColumns()[1].width, 1.0) << "no other share can give way";
}

TEST_F(HeaderTest, MovingATitleReordersTheColumnsAndDroppingInPlaceStillPostsTheLayout) {
  std::vector<SuperListColumn> columns = NameAmount(source_);
  columns.push_back(SuperListColumn("Id", Field(source_, L"id"), 0, 0.3));
  SuperList* list = MakeHeaderList(0, columns, "apps");
  SuperListBox* body = list->GetListBox();
  const auto order = [&] {
    std::string names;
    for (const SuperListColumn& column : body->GetColumns()) names += column.name.ToStdString() + " ";
    return names;
  };
  // In place: the target stays the pressed column.
  const int first = TitleX(list, 0);
  Mouse(list, wxEVT_LEFT_DOWN, wxPoint(first, 10), wxMOD_NONE, true);
  Mouse(list, wxEVT_MOTION, wxPoint(first - 5, 10), wxMOD_NONE, true);
  EXPECT_EQ(list->GetHeaderState(), 0);
  // The target is the index the title would be inserted at, so 0 leaves the first column where it
  // is.
  EXPECT_EQ(list->GetHeaderTarget(), 0);
  Mouse(list, wxEVT_LEFT_UP, wxPoint(first - 5, 10));
  EXPECT_EQ(order(), "Name Amount Id ");
  TakeLayouts();
  // A drop always posts the layout, even if the order is the same; IsLayoutChanged is what tells
  // the two apart.
  ASSERT_EQ(layouts_.size(), 1u);
  EXPECT_FALSE(list->IsLayoutChanged());

  // Past the middle of the last title: to the end.
  const int last = BorderX(list, 2) - 2;
  Mouse(list, wxEVT_LEFT_DOWN, wxPoint(first, 10), wxMOD_NONE, true);
  Mouse(list, wxEVT_MOTION, wxPoint(last, 10), wxMOD_NONE, true);
  // With three columns, 3 means after the last one. Name is taken out and put at the end, which
  // gives Amount, Id, Name.
  EXPECT_EQ(list->GetHeaderTarget(), 3);
  Mouse(list, wxEVT_LEFT_UP, wxPoint(last, 10));
  EXPECT_EQ(order(), "Amount Id Name ");
  EXPECT_TRUE(list->IsLayoutChanged());
  // The key "0000" was given to Name's field when it was the first column and stays with it,
  // though the column is now at index 2.
  EXPECT_EQ(body->GetCellContainer()->FindField("0000"), &body->GetColumns()[2].fields[0])
      << "the cells follow their fields";
  TakeLayouts();
  EXPECT_EQ(layouts_.size(), 2u);
  EXPECT_EQ(list->GetSortColumn(), -1) << "a move is not a sort";
}

TEST_F(HeaderTest, WithoutALayoutNameATitleDragStillSorts) {
  SuperList* list = MakeHeaderList(0, NameAmount(source_));
  const int x = TitleX(list, 0);
  // Without a layout name a border is no handle, so the pointer keeps its arrow there.
  Mouse(list, wxEVT_MOTION, wxPoint(BorderX(list, 0), 10));
  EXPECT_TRUE(list->IsArrowCursorShown());
  Mouse(list, wxEVT_LEFT_DOWN, wxPoint(x, 10), wxMOD_NONE, true);
  Mouse(list, wxEVT_MOTION, wxPoint(x + 100, 10), wxMOD_NONE, true);
  EXPECT_EQ(list->GetHeaderState(), 1);
  Mouse(list, wxEVT_LEFT_UP, wxPoint(x + 100, 10));
  // The press decides which column is sorted, not the place of the release, 100 pixels further
  // right.
  EXPECT_EQ(list->GetSortColumn(), 0);
}

// ---- Drag record -----------------------------------------------------------------------------

TEST_F(ListInputTest, TheDragRecordRoundTripsAndRefusesOtherLengths) {
  SuperList* list = MakeBound(Rows(3));
  SuperListBox* body = list->GetListBox();
  const uint32_t process = static_cast<uint32_t>(wxGetProcessId());
  gui::SuperListDataObject sent("vostrel-rows", process, body, 2);
  // On a 64-bit build a 4-byte process id, an 8-byte pointer and a 4-byte row add up to these 16
  // bytes.
  ASSERT_EQ(sent.GetDataSize(sent.GetPreferredFormat()), 16u);
  std::vector<unsigned char> record(16);
  ASSERT_TRUE(sent.GetDataHere(sent.GetPreferredFormat(), record.data()));

  // Starts with empty values that differ from those sent, so a refused record can be seen to have
  // changed nothing.
  gui::SuperListDataObject received("vostrel-rows", 0, nullptr, -1);
  for (size_t length : {8u, 12u, 20u}) {
    // The filler is not zero, so bytes taken over by mistake would show up in the pointer or the
    // row.
    std::vector<unsigned char> other(length, 0xAB);
    EXPECT_FALSE(received.SetData(received.GetPreferredFormat(), length, other.data())) << length;
    EXPECT_EQ(received.source_body, nullptr) << length;
    EXPECT_EQ(received.row, -1) << length;
  }
  ASSERT_TRUE(received.SetData(received.GetPreferredFormat(), record.size(), record.data()));
  EXPECT_EQ(received.process_id, process);
  // The address itself travels in the record, so it is of use only inside the process that wrote
  // it; the process id goes along to tell.
  EXPECT_EQ(received.source_body, body);
  EXPECT_EQ(received.row, 2);

  EXPECT_EQ(sent.GetFormatCount(wxDataObject::Get), 1u);
  EXPECT_EQ(sent.GetFormatCount(wxDataObject::Set), 0u);
  wxDataFormat format;
  // GetAllFormats writes as many entries as GetFormatCount gives for that direction. That is 1, as
  // checked above, so a single wxDataFormat is room enough.
  sent.GetAllFormats(&format, wxDataObject::Get);
  EXPECT_EQ(format.GetId(), "vostrel-rows");
  EXPECT_EQ(sent.GetPreferredFormat(wxDataObject::Set).GetId(), "vostrel-rows")
      << "with no accepted names, the drag format";
}

// Accepts every drop and keeps a copy of each event, so a test can tell a refused drop, which
// leaves drops empty, from one that got to the form.
class DropForm : public RecordingForm {
 public:
  using RecordingForm::RecordingForm;
  bool OnDrop(gui::DropEvent& event) override {
    drops.push_back(event);
    return true;
  }
  std::vector<gui::DropEvent> drops;
};

class ListDropTest : public FormTest {};

// Drop is called directly with a ready-made record in place of a real drag, which would need the
// pointer and the window system.
TEST_F(ListDropTest, ADropFromThisProcessReachesTheFormAndAnotherProcessIsRefused) {
  const wxString file = WriteResource(
      "drop.xrc", Root("MAIN", gui::kKindPanel,
                       "<object class=\"SuperList\" name=\"LST_FROM\"><size>300,100</size></object>"
                       "<object class=\"SuperList\" name=\"LST_TO\"><size>300,100</size></object>"));
  auto* form = new DropForm(frame_, file, "MAIN", &log_);
  ASSERT_TRUE(form->Show());
  auto* from = Window<SuperList>(form, "LST_FROM");
  auto* to = Window<SuperList>(form, "LST_TO");
  ASSERT_TRUE(from && to);
  util::DataSourceManual* rows = Rows(3);
  from->SetDataSource(rows, "id", true);
  from->SetColumns(NameAmount(rows));
  to->SetDataSource(Rows(2), "id", true);
  to->SetColumns(NameAmount(to->GetDataSource()));
  // The format name has to match that of the data objects below. With the format and the handler
  // set, the body has a drop target.
  to->GetListBox()->SetDragFormat("vostrel-rows");
  to->GetListBox()->SetDropHandler(form);
  EXPECT_NE(to->GetListBox()->GetDropTarget(), nullptr);

  const uint32_t process = static_cast<uint32_t>(wxGetProcessId());
  // Everything but the process id is valid. The body pointer would mean nothing if it came from
  // another process, so the id has to be checked before the pointer is followed.
  gui::SuperListDataObject stranger("vostrel-rows", process + 1, from->GetListBox(), 2);
  EXPECT_FALSE(to->GetListBox()->Drop(stranger, wxPoint(5, 3)));
  EXPECT_TRUE(form->drops.empty());

  gui::SuperListDataObject data("vostrel-rows", process, from->GetListBox(), 2);
  // The target row comes from the y position: three pixels below the top of row 1 is still row 1.
  EXPECT_TRUE(to->GetListBox()->Drop(data, wxPoint(5, to->GetListBox()->GetRowTop(1) + 3)));
  ASSERT_EQ(form->drops.size(), 1u);
  const gui::DropEvent& drop = form->drops[0];
  EXPECT_EQ(drop.name, "LST_TO");
  EXPECT_EQ(drop.row, 1);
  EXPECT_EQ(drop.source_name, "LST_FROM");
  // The receiving form gets the very source object of the dragged row, found through the body
  // pointer in the record, not a copy of its data.
  EXPECT_EQ(drop.source_data, rows);
  EXPECT_EQ(drop.source_row, 2);
  EXPECT_EQ(rows->GetCurrentRow(), 2) << "the dragged row becomes the source's current row";
}

}  // namespace
