// Leaving a list with editable cells by real keys and clicks (XTest), which GTK turns into focus
// moves of its own: the typed text is written and the list keeps no focused cell. Tab past the
// end leaves the list unless the form's answer to the end added a row or moved the focus.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "gui/base/list_events.h"
#include "gui/list/list_cells.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_text.h"

namespace {

using util::Variant;

constexpr int kName = 1, kNote = 2;  // the source's text columns

// A text box, a list of two editable text columns over two rows, and another text box, in tab
// order.
class ListLeavingKeys : public ::testing::Test {
 protected:
  ListLeavingKeys()
      : frame_(new wxFrame(nullptr, wxID_ANY, "leaving", wxDefaultPosition, wxSize(480, 300))), keys_(frame_) {
    auto* host = new wxPanel(frame_);
    before_ = new wxTextCtrl(host, wxID_ANY, "", wxPoint(10, 5), wxSize(200, -1));
    list_ = new gui::SuperList(host, wxID_ANY, wxPoint(10, 45), wxSize(400, 150));
    after_ = new wxTextCtrl(host, wxID_ANY, "", wxPoint(10, 205), wxSize(200, -1));
    source_ = new util::DataSourceManual(std::vector<util::DataSourceField>{
        {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"note", util::VariantString}});
    source_->AddRow({Variant(1), Variant(L"first"), Variant(L"one")});
    source_->AddRow({Variant(2), Variant(L"second"), Variant(L"two")});
    list_->SetDataSource(source_, "id", true);
    list_->SetColumns(
        {gui::SuperListColumn("Name", gui::SuperListField(source_, L"name", 0, L"", gui::kThinText, true, 0), 0, 0.5),
         gui::SuperListColumn("Note", gui::SuperListField(source_, L"note", 0, L"", gui::kThinText, true, 0), 0, 0.5)});
    body_ = list_->GetListBox();
    cells_ = body_->GetCellContainer();
    for (wxWindow* window : {static_cast<wxWindow*>(before_), static_cast<wxWindow*>(body_),
                             static_cast<wxWindow*>(after_)}) {
      focus_.Watch(window);
    }
    frame_->Show();
  }
  ~ListLeavingKeys() override {
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  // The list holds the focus with the cell of the row and field focused, its text all selected.
  bool FocusCell(int row, int field) {
    if (!focus_.TryFocus(body_)) return false;
    cells_->SetFocusCell(-1, -1);
    source_->SetValue(kName, 0, Variant(L"first"));
    source_->SetValue(kNote, 0, Variant(L"one"));
    body_->FocusCell(row, field);
    // The edit controls learn their cells' widths when painted.
    for (const char* key : {"0000", "0001"}) cells_->PrepareControl(key, row, 0, nullptr);
    return cells_->GetFocusRow() == row && cells_->GetFocusKey() == wxString::Format("%04d", field);
  }
  wxPoint CentreOnScreen(wxWindow* window) const {
    return window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
  }
  bool FocusIs(wxWindow* window) { return wxWindow::FindFocus() == window && focus_.Focused() == window; }

  wxFrame* frame_;
  RealKeys keys_;
  FocusWatch focus_;
  wxTextCtrl* before_;
  wxTextCtrl* after_;
  gui::SuperList* list_;
  gui::SuperListBox* body_;
  gui::ThinContainerListBox* cells_;
  util::DataSourceManual* source_;
};

// Text typed into a cell is written when the focus leaves the list by Tab past the last row,
// Shift+Tab before the first cell or a click into another text box; no cell stays focused.
TEST_F(ListLeavingKeys, LeavingByARealKeyOrClickWritesTheTypedTextAndDropsTheCellFocus) {
  const struct {
    const char* what;
    int row, field, column;  // the cell typed into, and its source column
    std::function<void(wxUIActionSimulator&)> leave;
    wxWindow* to;
  } cases[] = {
      {"Tab out of the last row", 1, 1, kNote, [](wxUIActionSimulator& sim) { sim.Char(WXK_TAB); }, after_},
      {"Shift+Tab out of the first cell", 0, 0, kName,
       [](wxUIActionSimulator& sim) { sim.Char(WXK_TAB, wxMOD_SHIFT); }, before_},
      {"a click into another text box", 0, 1, kNote,
       [this](wxUIActionSimulator& sim) {
         sim.MouseMove(CentreOnScreen(after_));
         sim.MouseClick();
       },
       after_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wxWindow* to = c.to;
    const int row = c.row, field = c.field;
    ASSERT_TRUE(keys_.Press([&] { return FocusCell(row, field); },
                            [&](wxUIActionSimulator& sim) {
                              sim.Char('z');
                              c.leave(sim);
                            },
                            [&] { return FocusIs(to); }))
        << "the focus did not reach the other box";
    EXPECT_TRUE(YieldUntil([&] { return source_->GetString(c.column, c.row) == L"z"; }))
        << "the cell holds \"" << source_->GetString(c.column, c.row) << "\"";
    EXPECT_EQ(cells_->GetFocusRow(), -1) << "a cell of the list stays focused";
    EXPECT_EQ(cells_->GetFocusKey(), "");
  }
}

// Tab in the last cell of the last row reports the end; the form's answer decides where the
// focus goes: on to the next control when nothing answers, into the row a handler added, or
// wherever a handler put it.
TEST_F(ListLeavingKeys, TabPastTheEndGoesWhereTheAnswerToTheEndLeadsIt) {
  const struct {
    const char* what;
    std::function<void()> answer;
    wxWindow* to;
    int row;  // the focus row afterwards
  } cases[] = {
      {"nothing answers", [] {}, after_, -1},
      {"a row is added",
       [this] {
         source_->AddRow({Variant(source_->GetRowCount() + 1), Variant(L""), Variant(L"")});
         list_->Refresh(false);
       },
       body_, 2},
      {"the focus is moved", [this] { before_->SetFocus(); }, before_, -1},
  };
  wxString reported;
  std::function<void()> answer;
  frame_->Bind(gui::EVT_SUPERLIST_PAST_END(), [&](gui::SuperListEvent& event) {
    reported = event.text;
    if (answer) answer();
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer = c.answer;
    wxWindow* to = c.to;
    const int lastRow = source_->GetRowCount() - 1;
    EXPECT_TRUE(keys_.Press([&] { return reported.clear(), FocusCell(lastRow, 1); },
                            [](wxUIActionSimulator& sim) { sim.Char(WXK_TAB); },
                            [&] { return !reported.empty() && FocusIs(to) && cells_->GetFocusRow() == c.row; }))
        << "the focus is in " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"none")
        << ", row " << cells_->GetFocusRow();
    answer = nullptr;
    EXPECT_EQ(reported, wxString::Format("%d", lastRow));
    if (c.row >= 0) {
      EXPECT_EQ(cells_->GetFocusKey(), "0000") << "the new row's first cell";
      EXPECT_EQ(body_->GetSelection(), c.row);
    }
  }
}

}  // namespace
