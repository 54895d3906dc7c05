// The list panel over real sources: the names a formula reads beyond its own source, the drop
// mark of a column being moved, the height of rows whose words are longer than their cells, and
// an uncommitted edit when a delivered refresh changes the rows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "comp/data_source_manual.h"
#include "gui/draw/wrapped_text.h"
#include "gui/list/formula_data.h"
#include "gui/list/list_cells.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_control.h"
#include "test_support.h"

namespace {

using gui::SuperList;
using gui::SuperListBox;
using gui::SuperListColumn;
using gui::SuperListField;
using util::Variant;

SuperListField Field(util::DataSource* source, const wchar_t* name, bool editable = false) {
  return SuperListField(source, name, 0, L"", 0, editable, 0);
}

class ListPanelTest : public ::testing::Test {
 protected:
  ListPanelTest()
      : overlay_("GTK_OVERLAY_SCROLLING", "0"),
        frame_(new wxFrame(nullptr, wxID_ANY, "list panel", wxDefaultPosition, wxSize(640, 480))),
        host_(new wxPanel(frame_)) {}
  ~ListPanelTest() override {
    frame_->Destroy();
    wxTheApp->ProcessIdle();
  }

  SuperList* MakeList(long style = 0) {
    auto* list = new SuperList(host_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), style);
    frame_->Show();
    return list;
  }
  static void Mouse(SuperList* list, wxEventType type, const wxPoint& at, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetId(list->GetId());
    event.SetEventObject(list);
    event.m_leftDown = leftDown;
    list->GetEventHandler()->ProcessEvent(event);
  }

  testsupport::ScopedEnv overlay_;
  wxFrame* frame_;
  wxPanel* host_;
};

// ---- Names a formula reads ----------------------------------------------------------------------

// Main rows (id, rate, shared) and their child records (app, qty, shared); the main source is
// sorted so that its public rows differ from its stored rows.
class FormulaNames : public ListPanelTest {
 protected:
  FormulaNames()
      : main_(new util::DataSourceManual(
            {{L"id", util::VariantInt}, {L"rate", util::VariantInt}, {L"shared", util::VariantString}})),
        items_({{L"app", util::VariantInt}, {L"qty", util::VariantInt}, {L"shared", util::VariantString}}) {
    main_->AddRow({Variant(1), Variant(3), Variant(L"main 1")});
    main_->AddRow({Variant(2), Variant(5), Variant(L"main 2")});
    items_.AddRow({Variant(2), Variant(4), Variant(L"child")});
    EXPECT_TRUE(main_->SortByColumn(L"id", 1));  // public rows: id 2, id 1
    list_ = MakeList();
    list_->SetDataSource(main_, "id", true);
    list_->SetDataSource(&items_, "app", false, false);
  }
  ~FormulaNames() override { list_->Clear(); }

  util::DataSourceManual* main_;
  util::DataSourceManual items_;
  SuperList* list_ = nullptr;
};

TEST_F(FormulaNames, AChildFieldReadsItsOwnColumnsThenTheMainRowThenThePanelsValues) {
  list_->SetNamedValue(L"factor", Variant(10));
  const gui::SuperListCompData child(&items_, list_, 0);  // main row 0 is id 2
  const struct {
    const wchar_t* name;
    bool found;
    const wchar_t* text;
  } cases[] = {
      {L"qty", true, L"4"},          // the child's own column
      {L"shared", true, L"child"},   // a name of both sources reads the child's
      {L"rate", true, L"5"},         // only in the main source: the main row's
      {L"factor", true, L"10"},      // the panel's value
      {L"nothing", false, L""},      // neither: no value
  };
  for (const auto& c : cases) {
    int column = -1;
    Variant value(L"stale");
    EXPECT_EQ(child.GetValue(c.name, column, 0, value), c.found) << c.name;
    EXPECT_EQ(value.ToString(), c.text) << c.name;
    if (std::wstring(c.name) != L"qty" && std::wstring(c.name) != L"shared") {
      EXPECT_EQ(column, -1) << c.name << ": the cached column stays the child's";
    }
  }
  // On the main source itself the panel's values come right after its columns.
  const gui::SuperListCompData main(main_, list_, 1);
  int column = -1;
  Variant value;
  EXPECT_TRUE(main.GetValue(L"factor", column, 1, value));
  EXPECT_EQ(value.ToString(), L"10");
  const gui::SuperListCompData unlisted(&items_, nullptr, 0);
  column = -1;
  EXPECT_FALSE(unlisted.GetValue(L"rate", column, 0, value));
}

TEST_F(FormulaNames, AChildFormulaMultipliesItsColumnByOneOnlyTheMainSourceHas) {
  list_->SetNamedValue(L"factor", Variant(10));
  list_->SetColumns({SuperListColumn("Cost", Field(&items_, L"=[qty] * [rate]"), 0, 0.5),
                     SuperListColumn("Scaled", Field(&items_, L"=[qty] * [factor]"), 0, 0.5)});
  std::vector<SuperListColumn>& columns = *list_->GetColumns();
  EXPECT_EQ(columns[0].fields[0].GetValue(0, 0).ToDouble(), 20.0) << "4 × the rate of id 2";
  EXPECT_EQ(columns[1].fields[0].GetValue(0, 0).ToDouble(), 40.0);
  list_->SelectByKey("2");
  EXPECT_EQ(list_->GetSelectedValue("[rate] * [factor]"), "50");
}

// ---- Titles ------------------------------------------------------------------------------------

// A title wider than its column ends in an ellipsis: the header looks exactly as it would with the
// cut title and its "…" given, rather than cut mid-letter. The header is as tall as the bold line.
TEST_F(ListPanelTest, ATitleWiderThanItsColumnEndsInAnEllipsis) {
  auto* source = new util::DataSourceManual({{L"id", util::VariantInt}, {L"name", util::VariantString}});
  source->AddRow({Variant(1), Variant(L"one")});
  SuperList* list = MakeList(gui::kListColumnHeaders);
  list->SetDataSource(source, "id", true);
  SuperListBox* body = list->GetListBox();
  const wxString wide = "Current Version Of The Application";
  const auto paint = [&](const wxString& title) {
    list->SetColumns({SuperListColumn(title, Field(source, L"name"), 0, 0.2),
                      SuperListColumn("Id", Field(source, L"id"), 0, 0.7)});
    wxBitmap strip(body->GetAvailableWidth() + 40, list->GetHeaderHeight());
    {
      wxMemoryDC dc(strip);
      list->PaintHeader(dc);
    }
    return strip.ConvertToImage();
  };
  const wxImage got = paint(wide);
  const wxRect cell = body->GetColumns()[0].rect;
  wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  wxBitmap probe(10, 10);
  wxMemoryDC dc(probe);
  dc.SetFont(bold);
  const wxString cut = gui::EllipsizedText(dc, wide, cell.width - 10);
  ASSERT_TRUE(cut.EndsWith(wxString::FromUTF8("\xE2\x80\xA6"))) << cut;
  ASSERT_GT(cut.length(), 1u);
  EXPECT_GE(list->GetHeaderHeight(), dc.GetTextExtent("Algy").y + 5);
  const wxImage want = paint(cut);
  ASSERT_EQ(got.GetSize(), want.GetSize());
  const wxImage gotCell = got.GetSubImage(cell), wantCell = want.GetSubImage(cell);
  EXPECT_EQ(memcmp(gotCell.GetData(), wantCell.GetData(), size_t(cell.width) * cell.height * 3), 0)
      << "the title is not drawn as its cut text " << cut;
}

// ---- Drop mark --------------------------------------------------------------------------------

TEST_F(ListPanelTest, MovingAColumnDrawsTheDropMarkWhereItWouldLand) {
  auto* source = new util::DataSourceManual({{L"id", util::VariantInt}, {L"name", util::VariantString},
                                             {L"amount", util::VariantInt}});
  source->AddRow({Variant(1), Variant(L"one"), Variant(10)});
  SuperList* list = MakeList(gui::kListColumnHeaders);
  list->SetDataSource(source, "id", true);
  list->SetColumns({SuperListColumn("Name", Field(source, L"name"), 0, 0.3),
                    SuperListColumn("Amount", Field(source, L"amount"), 0, 0.3),
                    SuperListColumn("Id", Field(source, L"id"), 0, 0.3)},
                   "moves");
  SuperListBox* body = list->GetListBox();
  const wxColour mark = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const auto paint = [&] {
    wxBitmap strip(body->GetAvailableWidth() + 40, list->GetHeaderHeight());
    {
      wxMemoryDC dc(strip);
      list->PaintHeader(dc);
    }
    return strip.ConvertToImage();
  };
  const auto at = [](const wxImage& shot, int x) {
    return wxColour(shot.GetRed(x, 10), shot.GetGreen(x, 10), shot.GetBlue(x, 10));
  };
  paint();
  std::vector<wxRect> cells;
  for (const SuperListColumn& column : body->GetColumns()) cells.push_back(column.rect);
  const int end = cells[2].x + cells[2].width;
  {
    const wxImage idle = paint();
    for (int x : {cells[1].x - 1, end - 1}) EXPECT_NE(at(idle, x), mark) << "no mark while idle, x " << x;
  }
  const struct {
    int pointer;  // where the title is dragged to
    int target;
    int markX;
  } cases[] = {{cells[1].x + cells[1].width / 2 - 3, 1, cells[1].x - 1}, {end - 2, 3, end - 1}};
  for (const auto& c : cases) {
    const int from = cells[0].x + cells[0].width / 2;
    Mouse(list, wxEVT_LEFT_DOWN, wxPoint(from, 10), true);
    Mouse(list, wxEVT_MOTION, wxPoint(c.pointer, 10), true);
    ASSERT_EQ(list->GetHeaderState(), 0);
    ASSERT_EQ(list->GetHeaderTarget(), c.target);
    const wxImage moving = paint();
    for (int x = c.markX - 1; x <= c.markX + 1; ++x) {
      EXPECT_EQ(at(moving, x), mark) << "target " << c.target << ", x " << x;
      const wxColour top(moving.GetRed(x, 1), moving.GetGreen(x, 1), moving.GetBlue(x, 1));
      EXPECT_EQ(top, mark) << "the mark runs the strip's height, x " << x;
    }
    EXPECT_NE(at(moving, c.markX + 2), mark);
    EXPECT_NE(at(moving, c.markX - 2), mark);
    Mouse(list, wxEVT_LEFT_UP, wxPoint(c.pointer, 10), false);
    EXPECT_NE(at(paint(), c.markX), mark) << "gone with the drop";
    if (c.target == 1) {
      ASSERT_EQ(body->GetColumns()[0].name, "Name") << "dropped in place";
    }
  }
}

// ---- Row heights -------------------------------------------------------------------------------

TEST_F(ListPanelTest, AWordLongerThanItsCellMakesTheRowTaller) {
  auto* source = new util::DataSourceManual({{L"id", util::VariantInt}, {L"text", util::VariantString}});
  source->AddRow({Variant(1), Variant(std::wstring(40, L'a'))});
  source->AddRow({Variant(2), Variant(L"a")});
  SuperList* list = MakeList();
  list->SetDataSource(source, "id", true);
  SuperListField field = Field(source, L"text");
  field.max_lines = 3;
  // The last column takes what room is left; the 60-pixel one comes before it.
  list->SetColumns({SuperListColumn("Text", field, 0, 60), SuperListColumn("Id", Field(source, L"id"), 0, 1.0)});
  SuperListBox* body = list->GetListBox();
  ASSERT_EQ(body->GetColumnWidth(size_t{0}), 60);
  const int line = body->GetRowHeight();
  EXPECT_EQ(body->OnMeasureItem(1), line + 1) << "a short value keeps one line";
  // Cut over three lines at least, as the cell draws it, and counted up to the three allowed.
  EXPECT_EQ(body->OnMeasureItem(0), static_cast<int>(line * (1 + 0.8 * 2) + 1));
}

// ---- A refresh under an edit -------------------------------------------------------------------

TEST_F(ListPanelTest, ARefreshThatChangesTheRowsDropsAnUncommittedEdit) {
  auto* source = new util::DataSourceManual({{L"id", util::VariantInt}, {L"name", util::VariantString}});
  for (int id = 1; id <= 8; ++id) source->AddRow({Variant(id), Variant(L"name " + std::to_wstring(id))});
  SuperList* list = MakeList();
  list->SetDataSource(source, "id", true);
  list->SetColumns({SuperListColumn("Name", Field(source, L"name", true), 0, 1.0)});
  SuperListBox* body = list->GetListBox();
  gui::ThinContainerListBox* cells = body->GetCellContainer();
  cells->SetFocusCell(5, 0);
  ASSERT_TRUE(cells->SetFocusKey("0000"));
  gui::ThinControl* edit = cells->GetFocusedControl();
  ASSERT_NE(edit, nullptr);
  edit->value = Variant(L"typed");  // typed into row 5 (id 6), not committed

  ASSERT_TRUE(source->AddFilter(L"[id] != 2"));  // id 7 moves up into row 5
  util::ObserverEvent refresh(util::EventRefresh, source, L"", nullptr);
  body->OnNotify(refresh);
  EXPECT_EQ(body->GetItemCount(), 7u);
  EXPECT_EQ(cells->GetFocusRow(), -1);
  for (int id = 1; id <= 8; ++id) {
    const int stored = id - 1;
    EXPECT_EQ(source->GetStoredValue(1, stored).ToString(), L"name " + std::to_wstring(id)) << "id " << id;
  }
}

}  // namespace
