// The list panel and its body over real data sources: binding, selection, row painting into
// bitmaps, cell geometry and hit tests, write-back events, header and footer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/clntdata.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "comp/data_source_manual.h"
#include "comp/function_registry.h"
#include "comp/standard_functions.h"
#include "forms_fixture.h"
#include "gui/list/list_cells.h"
#include "gui/base/list_events.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "gui/list/thin_control.h"
#include "gui/list/thin_text.h"
#include "gui/items/super_list_item.h"

namespace {

using gui::ConditionalListStyle;
using gui::ListStyle;
using gui::SuperList;
using gui::SuperListBox;
using gui::SuperListColumn;
using gui::SuperListField;
using util::Variant;

// Columns: id, name, amount, client, checked.
util::DataSourceManual* Apps() {
  // Ids are the row position plus one, so key "2" is row 1. The amounts 10, 30 and 20 add up to 60
  // and average 20, which the footer test expects. Beta's empty client is what the joined-text and
  // spilling tests need.
  auto* source = new util::DataSourceManual(std::vector<util::DataSourceField>{{L"id", util::VariantInt},
                                                                               {L"name", util::VariantString},
                                                                               {L"amount", util::VariantInt},
                                                                               {L"client", util::VariantString},
                                                                               {L"checked", util::VariantBool}});
  // The prefixes of client matter: "cmn_" and "dat_" stand in two rows, while Beta has no client
  // text at all.
  source->AddRow({Variant(1), Variant(L"Alpha"), Variant(10), Variant(L"cmn_a"), Variant(true)});
  source->AddRow({Variant(2), Variant(L"Beta"), Variant(30), Variant(L""), Variant(false)});
  source->AddRow({Variant(3), Variant(L"Gamma"), Variant(20), Variant(L"dat_c"), Variant(false)});
  return source;
}

// The name is either a column of the source or, when it begins with "=", an expression over a row,
// such as "=[amount] * 2".
SuperListField Field(util::DataSource* source, const wchar_t* name, int flags = 0, int editor = 0,
                     bool editable = false) {
  return SuperListField(source, name, flags, L"", editor, editable, 0);
}

// Two columns of shares over "name" and "amount" (editable).
std::vector<SuperListColumn> NameAmount(util::DataSource* source) {
  // With one field per column, the field keys used throughout the tests equal the column numbers:
  // "0000" is the name and "0001" is the amount.
  return {SuperListColumn("Name", Field(source, L"name"), 0, 0.5),
          SuperListColumn("Amount", Field(source, L"amount", 0, 0, true), 0, 0.5)};
}

}  // namespace

// Colours print as their text in failures.
void PrintTo(const wxColour& colour, std::ostream* out) { *out << colour.GetAsString(wxC2S_CSS_SYNTAX); }

namespace {

// The whole bitmap is converted for a single pixel, because wxBitmap has no direct pixel read. The
// point must lie inside the bitmap, and the bitmap must no longer be selected into a memory DC.
wxColour PixelAt(const wxBitmap& bitmap, int x, int y) {
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Gives a test a real frame with a panel that parents the lists. The lists belong to the window
// tree and die with the frame, which happens after the test body has ended. A test that lends a
// source from its own scope therefore has to call Clear on the list before it returns.
class ListBodyTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so the environment variable is set before
  // the frame and its children exist. GTK has to see it before scrolled windows are made.
  ListBodyTest()
      : overlay_("GTK_OVERLAY_SCROLLING", "0"),
        frame_(new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(640, 480))),
        host_(new wxPanel(frame_)) {}
  ~ListBodyTest() override {
    // Destroy on a top-level window just queues the deletion.
    frame_->Destroy();
    // The idle pass deletes the queued frame now, while the environment override is still in place
    // and before the next test starts.
    wxTheApp->ProcessIdle();
  }

  // Creates the list as a child of the host panel, which then owns it, and shows the frame
  // afterwards so that the list gets real sizes. The caller must not delete the returned pointer.
  SuperList* MakeList(long style = 0, const wxSize& size = wxSize(400, 300)) {
    auto* list = new SuperList(host_, wxID_ANY, wxPoint(0, 0), size, style);
    frame_->Show();
    return list;
  }

  // The row painted into a bitmap as wide as the body.
  wxBitmap PaintRow(SuperListBox* body, int row) {
    // The client width leaves out the scroll bar, so the column widths and the bitmap agree.
    const int width = body->GetClientSize().x;
    const int height = body->OnMeasureItem(row);
    wxBitmap bitmap(width, height);
    wxMemoryDC dc(bitmap);
    // Black marks what the body leaves unpainted. The test of the empty source relies on finding
    // it.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const int top = body->GetRowTop(row);
    // The body draws at the row's place in the list, so the origin is moved up by the row's top.
    // For a top of 61, logical y 61 lands on bitmap y 0.
    dc.SetDeviceOrigin(0, -top);
    wxRect rect(0, top, width, height);
    // The separator goes first and the item second, with the same rectangle, in the order in which
    // wxVListBox draws a row.
    body->OnDrawSeparator(dc, rect, row);
    body->OnDrawItem(dc, rect, row);
    // The bitmap has to be released from the DC before the caller can convert it to an image.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
  }

  // Classic scroll bars take room from the client width, as on Windows.
  testsupport::ScopedEnv overlay_;
  // Deleted through Destroy in the destructor, which takes the host panel and its lists along.
  wxFrame* frame_;
  wxPanel* host_;
};

// ---- Binding and selection ------------------------------------------------------------------

TEST_F(ListBodyTest, BindingTakesRowsAndANewMainSourceDropsTheColumns) {
  SuperList* list = MakeList();
  SuperListBox* body = list->GetListBox();
  EXPECT_EQ(body->GetItemCount(), 1u) << "an unbound body has one empty row";
  EXPECT_EQ(body->GetId(), list->GetId()) << "the body takes the panel's real id";
  util::DataSourceManual* source = Apps();
  // With true as the last argument the test hands the source over and does not delete it itself.
  // Tests that keep a source pass false.
  list->SetDataSource(source, "id", true);
  EXPECT_EQ(list->GetDataSource(), source);
  EXPECT_EQ(body->GetItemCount(), 3u);
  list->SetColumns(NameAmount(source));
  ASSERT_EQ(body->GetColumns().size(), 2u);
  // The key is given out when the columns are set, and the cell container finds the field by the
  // same text.
  EXPECT_EQ(body->GetColumns()[1].fields[0].GetKey(), "0001");
  EXPECT_NE(body->GetCellContainer()->FindField("0001"), nullptr);

  // The old columns point at fields of the first source, so they cannot outlive the change of the
  // main source. The first source was handed over and is not used again after this call.
  list->SetDataSource(Apps(), "id", true);
  EXPECT_TRUE(body->GetColumns().empty());
  EXPECT_EQ(body->GetCellContainer()->FindField("0001"), nullptr) << "the field map follows the columns";
}

// Binds two child sources to one main source, one with an integer key and one with a text key, and
// checks the index made on column 0 of each and the main column it links to.
TEST_F(ListBodyTest, ChildSourcesGetAnIndexOfTheirKeysKind) {
  SuperList* list = MakeList();
  list->SetDataSource(Apps(), "id", true);
  // Both child sources live on the stack and are lent to the list with false.
  util::DataSourceManual numbers({{L"app", util::VariantInt}, {L"v", util::VariantString}});
  util::DataSourceManual texts({{L"app", util::VariantString}, {L"v", util::VariantString}});
  list->SetDataSource(&numbers, "app", false, false);
  // The last argument names the main column to link by: "name" is column 1. The numeric source
  // leaves it out and is linked to the main key "id", column 0.
  list->SetDataSource(&texts, "app", false, false, "name");
  EXPECT_NE(dynamic_cast<util::DataSourceIndexNumeric*>(numbers.GetIndex(0)), nullptr);
  EXPECT_NE(dynamic_cast<util::DataSourceIndexString*>(texts.GetIndex(0)), nullptr);
  EXPECT_EQ(list->GetListBox()->GetChildBinding(&texts)->link_column, 1);
  EXPECT_EQ(list->GetListBox()->GetChildBinding(&numbers)->link_column, 0);
  // The list outlives this function's locals, so it has to let go of the two child sources before
  // they are destroyed.
  list->Clear();
}

TEST_F(ListBodyTest, ClearKeepsABorrowedSourceButNotItsSortAndLeavesAReadOnlyListReadOnly) {
  SuperList* list = MakeList();
  std::unique_ptr<util::DataSourceManual> source(Apps());
  // Sorted before binding, so that the later check can tell that Clear takes the sort off the
  // source while its three rows stay.
  source->SortByColumn(L"name", 1);
  // Set before there is a source or a column, because the flag has to hold for columns that arrive
  // later.
  list->SetReadOnly(true);
  list->SetDataSource(source.get(), "id", false);
  list->SetColumns(NameAmount(source.get()));
  list->AddRowStyle(ConditionalListStyle(L"1", ListStyle()));
  list->Clear();
  EXPECT_EQ(list->GetDataSource(), nullptr);
  EXPECT_FALSE(source->IsSorted());
  EXPECT_EQ(source->GetRowCount(), 3);
  EXPECT_TRUE(list->GetListBox()->GetColumns().empty());
  EXPECT_TRUE(list->GetListBox()->GetRowStyles().empty());
  // A cleared list has no items, unlike a newly made body, which starts with one empty row.
  EXPECT_EQ(list->GetListBox()->GetItemCount(), 0u);

  // Binding again shows that Clear dropped the source and columns but not the list's read-only
  // state.
  list->SetDataSource(source.get(), "id", false);
  list->SetColumns(NameAmount(source.get()));
  EXPECT_TRUE(list->GetListBox()->GetCellContainer()->GetRecord("0001")->paint->read_only)
      << "a read-only list stays read-only after a column change";
  // The unique_ptr deletes the source at the end of this function, earlier than the fixture
  // destroys the list.
  list->Clear();
}

TEST_F(ListBodyTest, SelectByKeyAndSelectedValues) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  std::vector<SuperListColumn> columns = NameAmount(source);
  // A second field in the first column makes "column(0)" a joined text: the field texts with a
  // space between them, as in "Alpha cmn_a".
  columns[0].fields.push_back(Field(source, L"client"));
  list->SetColumns(columns);

  // The key is compared with the "id" column, not the row number: "2" is row 1. The selection and
  // the focus row of the cells move together.
  list->SelectByKey("2");
  EXPECT_EQ(list->GetSelectedKey(), "2");
  EXPECT_EQ(list->GetListBox()->GetSelection(), 1);
  EXPECT_EQ(list->GetListBox()->GetCellContainer()->GetFocusRow(), 1);
  // GetSelectedValue takes three kinds of text: a column name of the source, "column(n)" for the
  // shown text of a list column, and otherwise an expression over the selected row.
  EXPECT_EQ(list->GetSelectedValue("name"), "Beta");
  EXPECT_EQ(list->GetSelectedValue("column(0)"), "Beta ") << "an empty second text leaves the space";
  EXPECT_EQ(list->GetSelectedValue("column(1)"), "30");
  // The column number may be written in hexadecimal, so 0x1 is column 1. A number past the last
  // column, such as 7, gives an empty text.
  EXPECT_EQ(list->GetSelectedValue("column(0x1)"), "30");
  EXPECT_EQ(list->GetSelectedValue("column(7)"), "");
  // Row 1 has the amount 30, so the expression gives 60.
  EXPECT_EQ(list->GetSelectedValue("[amount] * 2"), "60");
  EXPECT_EQ(list->GetSelectedValue("Column(1)"), "") << "evaluated as an expression, not a column reference";
  list->SelectByKey("1");
  EXPECT_EQ(list->GetSelectedValue("column(0)"), "Alpha cmn_a");

  // A key that no row has clears the earlier selection, and with it the focus row and the selected
  // values.
  list->SelectByKey("99");
  EXPECT_EQ(list->GetListBox()->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(list->GetSelectedKey(), "");
  EXPECT_EQ(list->GetListBox()->GetCellContainer()->GetFocusRow(), -1);
  EXPECT_EQ(list->GetSelectedValue("name"), "");
}

// The rows are chosen so that a prefix search would pick wrongly: "12" stands before "1", and "A"
// begins "Ab" without being a key. Case is ignored, so "ab" and "AB" both find row 1.
TEST_F(ListBodyTest, SelectByKeyTakesOnlyARowWhoseTextKeyEqualsTheText) {
  SuperList* list = MakeList();
  auto* source = new util::DataSourceManual(
      std::vector<util::DataSourceField>{{L"code", util::VariantString}, {L"name", util::VariantString}});
  source->AddRow({Variant(L"12"), Variant(L"Twelve")});
  source->AddRow({Variant(L"Ab"), Variant(L"Letters")});
  source->AddRow({Variant(L"1"), Variant(L"One")});
  list->SetDataSource(source, "code", true);
  list->SetColumns({SuperListColumn("Name", Field(source, L"name"), 0, 1.0)});

  // The cases share one list, so a miss after a hit, such as "A" after "AB", also shows that the
  // old selection is dropped.
  const struct {
    const char* key;
    int row;  // -1: nothing selected
  } cases[] = {{"1", 2}, {"12", 0}, {"ab", 1}, {"AB", 1}, {"A", -1}, {"123", -1}, {"", -1}};
  for (const auto& c : cases) {
    list->SelectByKey(c.key);
    EXPECT_EQ(list->GetListBox()->GetSelection(), c.row == -1 ? wxNOT_FOUND : c.row) << c.key;
    // The source's current row follows the selection, and it too becomes -1 when nothing matches.
    EXPECT_EQ(source->GetCurrentRow(), c.row) << c.key;
  }
}

TEST_F(ListBodyTest, SelectRangeWithANegativeEndSelectsNothing) {
  SuperList* list = MakeList(wxLB_MULTIPLE);
  list->SetDataSource(Apps(), "id", true);
  int first = 0, last = 0;
  // A valid range comes first, so the second call has a selection to remove and the final -1
  // values cannot be left over from the start.
  list->SelectRange(0, 1);
  list->GetSelectionRange(first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  // A negative end is not read as "up to the last row": both ends are reported as -1.
  list->SelectRange(0, -1);
  list->GetSelectionRange(first, last);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -1);
}

// Passes observer events straight to the body: first a refresh after a fourth row was added, then
// the news that the source is going away.
TEST_F(ListBodyTest, NotificationsOfTheMainSource) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  int changed = 0;
  frame_->Bind(gui::EVT_SUPERLIST_CHANGED(), [&](gui::SuperListEvent& event) {
    // Counted in a handler on the frame, so the event must carry the panel's id and travel up to
    // the parents.
    ++changed;
    EXPECT_EQ(event.GetId(), list->GetId());
  });
  source->AddRow({Variant(4), Variant(L"Delta"), Variant(1), Variant(L""), Variant(false)});
  util::ObserverEvent refresh(util::EventRefresh, source, L"", nullptr);
  // The row count is right as soon as this call returns, whereas the changed event needs the event
  // loop to run.
  list->GetListBox()->OnNotify(refresh);
  EXPECT_EQ(list->GetListBox()->GetItemCount(), 4u);
  EXPECT_TRUE(YieldUntil([&] { return changed > 0; })) << "the change is posted to the panel";

  // The event tells the list to drop its pointer although the source was handed over with true.
  // Deleting the source afterwards is then the test's job.
  util::ObserverEvent gone(util::EventSenderDestroyed, source, L"", nullptr);
  list->GetListBox()->OnNotify(gone);
  EXPECT_EQ(list->GetDataSource(), nullptr) << "forgotten, not deleted";
  delete source;
}

// The panel decides by the row, not by the key. Both rows hold the key "same", so a comparison of
// keys alone would miss the step from row 0 to row 1.
TEST_F(ListBodyTest, PanelPassesASelectionOnOnlyWhenTheRowChanged) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = new util::DataSourceManual({{L"key", util::VariantString}});
  source->AddRow({Variant(L"same")});
  source->AddRow({Variant(L"same")});
  list->SetDataSource(source, "key", true);
  int passed = 0;
  frame_->Bind(wxEVT_LISTBOX, [&](wxCommandEvent&) { ++passed; });
  // The selection is set before the event is sent, because the panel looks at the selected row
  // when the event reaches it.
  const auto select = [&](int row) {
    list->GetListBox()->SetSelection(row);
    // The body's own report of a selection (the list box's own events stop in the body).
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetExtraLong(16);
    event.SetEventObject(list->GetListBox());
    list->GetListBox()->GetEventHandler()->ProcessEvent(event);
  };
  select(0);
  EXPECT_EQ(passed, 1);
  select(0);
  EXPECT_EQ(passed, 1) << "the same row again sends nothing";
  select(1);
  EXPECT_EQ(passed, 2) << "a repeated key on another row is a new selection";
}

// ---- Geometry and painting ------------------------------------------------------------------

TEST_F(ListBodyTest, ColumnWidthsAtTwoClientWidthsAndSizeHints) {
  // The list is only 50 pixels high, so that its three rows are meant to need the vertical scroll
  // bar.
  SuperList* list = MakeList(0, wxSize(200, 50));
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  list->SetColumns(NameAmount(source));
  SuperListBox* body = list->GetListBox();
  // Lets the pending size events run, so that the widths below are taken from the final layout.
  wxTheApp->Yield();
  const int client = body->GetClientSize().x;
  // Two columns take at least 30 pixels each; the formula below needs something left over to share
  // out.
  ASSERT_GT(client, 60);
  EXPECT_EQ(client, 200 - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, body)) << "the scroll bar takes room";
  // A column gets its share of what the 30-pixel minimums leave, cut to whole pixels, plus its own
  // 30. A client width of 185 gives 0.5 * 125 = 62, so 92.
  const int first = static_cast<int>(0.5 * (client - 60)) + 30;
  // The last column takes the rest less one pixel: 185 - 92 - 1 = 92.
  EXPECT_EQ(body->GetColumnWidths(), (std::vector<int>{first, client - first - 1}));
  // The minimum width is the larger of the width the list was made with and the column minimums
  // plus 3, here 200 against 63.
  EXPECT_EQ(list->GetMinSize().x, std::max(200, 60 + 3));
  // The sample text has both a tall letter and letters below the baseline, so its extent covers a
  // full line. Five pixels are added to it.
  EXPECT_EQ(body->GetRowHeight(), wxClientDC(list).GetTextExtent("Algy").y + 5);

  // Resizing must share the width out anew without another call of SetColumns.
  list->SetSize(300, 300);
  const int wider = body->GetClientSize().x;
  EXPECT_EQ(body->GetColumnWidth(size_t{0}), static_cast<int>(0.5 * (wider - 60)) + 30);
}

// Paints row 0 unselected and then selected, and reads pixels near the right and bottom edges of
// the cells, away from the left-aligned text and the rules.
TEST_F(ListBodyTest, PaintedRowsShowBackgroundsRulesSelectionAndEditableTints) {
  SuperList* list = MakeList(gui::kListHRules | gui::kListVRules);
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  std::vector<SuperListColumn> columns = NameAmount(source);
  // A tint that differs from the window colour in all three channels, so that a cell painted
  // without it cannot pass.
  columns[1].fields[0].colour = wxColour(240, 245, 255);
  list->SetColumns(columns);
  SuperListBox* body = list->GetListBox();
  const std::vector<int> widths = body->GetColumnWidths();
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour selection = body->GetSelectionStyle().brush.GetColour();

  wxBitmap row = PaintRow(body, 0);
  // The last pixel line of a row belongs to the horizontal rule, so cell colours are read three
  // pixels above it.
  const int bottom = row.GetHeight() - 1;
  EXPECT_EQ(PixelAt(row, widths[0] - 3, bottom - 3), window) << "a plain cell";
  EXPECT_EQ(PixelAt(row, widths[0] + widths[1] - 3, bottom - 3), wxColour(240, 245, 255)) << "the editable tint";
  EXPECT_EQ(PixelAt(row, 50, bottom), wxColour(192, 192, 192)) << "the horizontal rule";
  EXPECT_EQ(PixelAt(row, widths[0], 3), wxColour(192, 192, 192)) << "the vertical rule at the second column";

  body->SetSelection(0);  // selected, with no cell focused
  body->RefreshAll();
  row = PaintRow(body, 0);
  // A cell with a white background takes the plain selection colour. Any other background is mixed
  // in, three parts selection to one part cell.
  EXPECT_EQ(PixelAt(row, widths[0] - 3, bottom - 3), window == *wxWHITE ? selection : wxColour(
      (3 * selection.Red() + window.Red()) / 4, (3 * selection.Green() + window.Green()) / 4,
      (3 * selection.Blue() + window.Blue()) / 4));
  // The editable tint is not white, so it shows through the selection. With a selection of (0,
  // 120, 215) the result is (60, 151, 225).
  EXPECT_EQ(PixelAt(row, widths[0] + widths[1] - 3, bottom - 3),
            wxColour((3 * selection.Red() + 240) / 4, (3 * selection.Green() + 245) / 4,
                     (3 * selection.Blue() + 255) / 4));
}

// One column holds two fields of half its width, and the three rows show three layouts: both texts
// present, the second one empty, and a row that spans the list.
TEST_F(ListBodyTest, SpanningRowsAndSpillingTexts) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  SuperListColumn column("Both", Field(source, L"name"), 0, 0.5);
  column.fields[0].width = 0.5;
  column.fields.push_back(Field(source, L"client"));
  column.fields[1].width = 0.5;
  std::vector<SuperListColumn> columns = {column, SuperListColumn("Amount", Field(source, L"amount"), 0, 0.5)};
  list->SetColumns(columns);
  // The flag 0x1000 makes the matching row a spanning one. The brush is null because just the
  // layout is under test.
  list->AddRowStyle(ConditionalListStyle(L"[id] == 3", ListStyle(wxNullBrush, 0x1000)));
  SuperListBox* body = list->GetListBox();
  gui::ThinContainerListBox* cells = body->GetCellContainer();
  const int w0 = body->GetColumnWidths()[0];
  const int half = body->GetColumns()[0].GetFieldWidth(0.5, w0);
  wxRect rect;
  // The arguments after the field's paint record are the row and the line within it.
  cells->GetControlRect(rect, cells->GetRecord("0000")->paint, 0, 0, nullptr);
  EXPECT_EQ(rect.width, half) << "the client of row 0 has text";
  cells->GetControlRect(rect, cells->GetRecord("0000")->paint, 1, 0, nullptr);
  EXPECT_EQ(rect.width, w0) << "row 1 has no client: the name spills over it";
  cells->GetControlRect(rect, cells->GetRecord("0000")->paint, 2, 0, nullptr);
  // A spanning row is as wide as the list's minimum width or its client area, whichever is larger,
  // so it still covers a list that scrolls sideways.
  const int span = std::max(body->GetMinWidth(), body->GetClientSize().x);
  EXPECT_EQ(rect.width, body->GetColumns()[0].GetFieldWidth(0.5, span)) << "a spanning row's column is the list's width";
  // "0002" is the amount field: the name and client fields of the first column take "0000" and
  // "0001".
  EXPECT_EQ(cells->CreateCookie(cells->GetRecord("0002")->paint, 2, 0), nullptr)
      << "the other fields have no cell in a spanning row";
  list->Clear();
}

// Child records are drawn as extra lines of their main row. Apps 1, 2 and 3 have three, none and
// one version, so rows differ in height and a row's top cannot be its number times a fixed height.
TEST_F(ListBodyTest, CellRectanglesAndHitTestsWithChildLines) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  util::DataSourceManual versions({{L"app", util::VariantInt}, {L"ver", util::VariantString}});
  versions.AddRow({Variant(1), Variant(L"1.0")});
  versions.AddRow({Variant(1), Variant(L"1.1")});
  versions.AddRow({Variant(1), Variant(L"1.2")});
  versions.AddRow({Variant(3), Variant(L"3.0")});
  list->SetDataSource(&versions, "app", false, false);
  list->SetColumns({SuperListColumn("Name", Field(source, L"name"), 0, 0.5),
                    SuperListColumn("Versions", Field(&versions, L"ver"), 0, 0.5)});
  SuperListBox* body = list->GetListBox();
  gui::ThinContainerListBox* cells = body->GetCellContainer();
  const int h = body->GetRowHeight();
  EXPECT_EQ(body->OnMeasureItem(0), 3 * h + 1) << "three child records make three lines";
  // A row without child records still keeps one line for its own fields, although its child line
  // count is 0.
  EXPECT_EQ(body->OnMeasureItem(1), h + 1);
  EXPECT_EQ(cells->ChildLineCount("0001", 0), 3);
  EXPECT_EQ(cells->ChildLineCount("0001", 1), 0);

  const int w0 = body->GetColumnWidths()[0];
  wxRect rect;
  cells->GetControlRect(rect, cells->GetRecord("0001")->paint, 0, 2, nullptr);
  EXPECT_EQ(rect, wxRect(w0, 2 * h, body->GetColumnWidths()[1], h));
  cells->GetControlRect(rect, cells->GetRecord("0000")->paint, 2, 0, nullptr);
  // With lines of 20 pixels, rows 0 and 1 take 61 and 21, so row 2 starts at 82.
  EXPECT_EQ(rect.y, 3 * h + 1 + h + 1) << "a row's top sums the rows above it";

  wxString key;
  int row = -1, index = -1;
  // The point lies 3 pixels into the third line and 5 pixels into the second column. The hit test
  // has to give back the same field, row and line that the rectangle was asked for.
  ASSERT_TRUE(cells->HitTest(wxPoint(w0 + 5, 2 * h + 3), key, row, index));
  EXPECT_EQ(key, "0001");
  EXPECT_EQ(row, 0);
  EXPECT_EQ(index, 2);
  // Row 1 starts at 3 * h + 1, so this point is 3 pixels below its top.
  ASSERT_TRUE(cells->HitTest(wxPoint(5, 3 * h + 4), key, row, index));
  EXPECT_EQ(key, "0000");
  EXPECT_EQ(row, 1);
  EXPECT_EQ(index, 0);
  util::Variant value;
  cells->GetControlValue(value, cells->GetRecord("0001")->paint, 0, 1, nullptr);
  EXPECT_EQ(value.ToString(0, 2), L"1.1");

  // Rows above the view have negative tops.
  body->ScrollToRow(1);
  // Rows that all fit in the view may leave the list where it was, so the check runs only if row 1
  // really became the first visible row.
  if (body->GetVisibleRowsBegin() == 1) {
    cells->GetControlRect(rect, cells->GetRecord("0000")->paint, 0, 0, nullptr);
    EXPECT_EQ(rect.y, -(3 * h + 1));
  }
  // The list must release the versions source, which lives on this function's stack.
  list->Clear();
}

// The body keeps one item even when its bound source has no rows. That item must paint nothing and
// hit nothing, since there is no record behind it.
TEST_F(ListBodyTest, AnEmptySourceDrawsNothing) {
  SuperList* list = MakeList(gui::kListStatusBar);
  util::DataSourceManual* source = new util::DataSourceManual({{L"id", util::VariantInt}});
  list->SetDataSource(source, "id", true);
  list->SetColumns({SuperListColumn("Id", Field(source, L"id"), 0, 1.0)});
  list->Refresh();
  EXPECT_EQ(list->GetListBox()->GetItemCount(), 1u);
  const wxBitmap row = PaintRow(list->GetListBox(), 0);
  EXPECT_EQ(PixelAt(row, 5, 5), *wxBLACK) << "the single item of an empty source stays unpainted";
  EXPECT_EQ(list->GetStatusText(), "No records");
  wxString key;
  int r = 0, index = 0;
  EXPECT_FALSE(list->GetListBox()->GetCellContainer()->HitTest(wxPoint(5, 5), key, r, index));
}

// ---- Write-back -----------------------------------------------------------------------------

struct Caught {
  // Counts the events, which tells a call that sent none from one that repeated the same values.
  // The other members hold the last event received.
  int count = 0;
  int row = 0;
  long column = 0;
  void* data = nullptr;
  wxString text, old;
};

// Follows three writes: an unchanged value, which succeeds silently; a real change, which is
// stored and then reported; and a formula cell, which stores nothing but still reports.
TEST_F(ListBodyTest, WriteBackEventsCarryEveryField) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  std::vector<SuperListColumn> columns = NameAmount(source);
  columns.push_back(SuperListColumn("Twice", Field(source, L"=[amount] * 2"), 0, 0.2));
  list->SetColumns(columns);
  gui::ThinContainerListBox* cells = list->GetListBox()->GetCellContainer();
  Caught caught;
  // The handler does not call Skip, so the event ends here.
  frame_->Bind(wxEVT_COMMAND_ENTER, [&](wxCommandEvent& event) {
    ++caught.count;
    caught.row = event.GetInt();
    caught.column = event.GetExtraLong();
    caught.data = event.GetClientData();
    caught.text = event.GetString();
    // The old text travels as the client object, while the source uses the separate client data
    // pointer of wxCommandEvent.
    auto* old = dynamic_cast<wxStringClientData*>(event.GetClientObject());
    caught.old = old ? old->GetData() : "(none)";
  });

  EXPECT_TRUE(cells->SetControlValue("0000", 1, 0, Variant(L"Beta"), nullptr));
  EXPECT_EQ(caught.count, 0) << "an unchanged value sends nothing";
  EXPECT_TRUE(cells->SetControlValue("0000", 1, 0, Variant(L"BETA"), nullptr));
  EXPECT_EQ(caught.count, 1) << "a change of case alone is written";
  // The source takes the column first and the row second; here both are 1.
  EXPECT_EQ(source->GetString(1, 1), L"BETA");
  EXPECT_EQ(caught.row, 1);
  EXPECT_EQ(caught.column, 1);
  EXPECT_EQ(caught.data, source);
  EXPECT_EQ(caught.text, "BETA");
  EXPECT_EQ(caught.old, "Beta");

  EXPECT_FALSE(cells->SetControlValue("0002", 2, 0, Variant(5), nullptr)) << "a formula cell writes nothing";
  EXPECT_EQ(caught.count, 2);
  // A formula has no column of its own, so the event carries -1 and, as the old text, the formula
  // without its "=".
  EXPECT_EQ(caught.column, -1);
  EXPECT_EQ(caught.old, "[amount] * 2");
  EXPECT_EQ(caught.row, 2);

  // A handler that puts the old value back makes the write fail.
  frame_->Bind(wxEVT_COMMAND_ENTER, [&](wxCommandEvent& event) {
    // Column 2 of row 0 is the amount, whose stored value is 10. SetControlValue finds 10 instead
    // of the 11 it wrote and answers false.
    source->SetValue(2, 0, Variant(10));
    // wxWidgets calls the handler bound last first, so Skip lets the event go on to the one bound
    // above.
    event.Skip();
  });
  EXPECT_FALSE(cells->SetControlValue("0001", 0, 0, Variant(11), nullptr));
}

// "0001" is the last field, so going on from it means going to the next row. From the last row
// there is none: the focus stays, and an event with the row number as text is posted.
TEST_F(ListBodyTest, TabPastTheLastRowPostsPastEndWithTheRowNumber) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  list->SetColumns(NameAmount(source));
  gui::ThinContainerListBox* cells = list->GetListBox()->GetCellContainer();
  wxString text;
  frame_->Bind(gui::EVT_SUPERLIST_PAST_END(), [&](gui::SuperListEvent& event) { text = event.text; });
  cells->SetFocusCell(0, 0);
  cells->FocusNext("0001");
  EXPECT_EQ(cells->GetFocusRow(), 1) << "steps from the focus row";
  cells->SetFocusCell(2, 0);
  cells->FocusNext("0001");
  // The event is posted, so it arrives once the event loop has run.
  EXPECT_TRUE(YieldUntil([&] { return !text.empty(); }));
  EXPECT_EQ(text, "2");
  EXPECT_EQ(cells->GetFocusRow(), 2);
}

// ---- Cell styles ----------------------------------------------------------------------------

TEST_F(ListBodyTest, RowAndCellStylesAreTheSameWhenAppliedTwice) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  std::vector<SuperListColumn> columns = NameAmount(source);
  // This style hits row 1 alone. Its flag 0x1 undoes the lock that the row style's 0x200 puts on
  // the same cell.
  columns[1].fields[0].AddConditionalStyle(L"[id] == 2", ListStyle(wxBrush(wxColour(0, 0, 255)), 0x1));
  list->SetColumns(columns);
  // Matches rows 1 and 2, so row 2 meets both row styles and shows how the second one replaces the
  // colours of the first.
  list->AddRowStyle(ConditionalListStyle(L"[id] >= 2", ListStyle(wxBrush(wxColour(255, 0, 0)), 0x200)));
  list->AddRowStyle(ConditionalListStyle(L"[id] == 3", ListStyle(wxBrush(wxColour(0, 255, 0)), 0x100 | 0x2000)));
  gui::ThinContainerListBox* cells = list->GetListBox()->GetCellContainer();
  list->GetListBox()->RefreshAll();
  struct Case {
    const char* key;
    int row;
    wxColour background;
    bool read_only, hidden;
  } cases[] = {
      {"0000", 0, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW), true, false},
      // An editable field's own tint is mixed half and half into the styles' mean.
      {"0001", 0, wxColour(240, 245, 255), false, false},
      {"0000", 1, wxColour(255, 0, 0), true, false},
      // Red and blue average to purple; the cell style makes the cell editable again.
      {"0001", 1, wxColour((127 + 240) / 2, (0 + 245) / 2, (127 + 255) / 2), false, false},
      // Flag 0x100 replaces the colours so far with green; hidden leaves it not read-only.
      {"0001", 2, wxColour((0 + 240) / 2, (255 + 245) / 2, (0 + 255) / 2), false, true},
  };
  // The second pass prepares the same cells again. Colours or flags left over from the first would
  // shift the mean: the cell "0001" in row 1 must be (183, 122, 191) both times.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      gui::ThinControl* control = cells->PrepareControl(c.key, c.row, 0, nullptr);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->background_colour, c.background) << c.key << " row " << c.row << " pass " << pass;
      EXPECT_EQ(control->read_only, c.read_only) << c.key << " row " << c.row << " pass " << pass;
      EXPECT_EQ(control->hidden, c.hidden) << c.key << " row " << c.row << " pass " << pass;
    }
  }
}

TEST_F(ListBodyTest, CheckBoxCellsDrawAndHitOnlyInTheirBox) {
  SuperList* list = MakeList();
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  // The flag 0x10 comes out as centred alignment on the prepared control.
  list->SetColumns({SuperListColumn("", Field(source, L"checked", 0x10, gui::kThinCheck, true), 0, 40)});
  auto* check = dynamic_cast<gui::ThinControlCheck*>(
      list->GetListBox()->GetCellContainer()->PrepareControl("0000", 0, 0, nullptr));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->alignment, wxALIGN_CENTRE);
  const wxRect box = gui::CheckBoxRect(check->rect.GetSize(), wxALIGN_CENTRE);
  // The box is 13 pixels wide: in a cell of 40 it starts at 13.
  EXPECT_EQ(box.x, (check->rect.width - 13) / 2);
  // Six pixels in from the corner is the middle of a 13-pixel box.
  EXPECT_TRUE(check->HitBox(box.GetTopLeft() + wxPoint(6, 6)));
  EXPECT_FALSE(check->HitBox(wxPoint(1, 1)));
  // A read-only check box refuses the very point that hit before, so a click there cannot change
  // it.
  check->read_only = true;
  EXPECT_FALSE(check->HitBox(box.GetTopLeft() + wxPoint(6, 6)));
}

// ---- Header and footer ----------------------------------------------------------------------

TEST_F(ListBodyTest, HeaderAndFooterHeightsFollowTitlesAndCurrencies) {
  SuperList* list = MakeList(gui::kListColumnHeaders | gui::kListStatusBar);
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  std::vector<SuperListColumn> columns = NameAmount(source);
  // The line break makes this title two lines high, and the highest title sets the height of the
  // whole header.
  columns[0].display = "Two\nLines";
  // The two flags ask for a total and an average of the same field, which makes two kinds of
  // footer line.
  columns[1].fields[0].flags |= gui::kFieldTotal | gui::kFieldAverage;
  list->SetColumns(columns);
  EXPECT_EQ(list->GetHeaderLines(), 2);
  // Two title lines at the bold font's line height (at least 15 pixels), and 5.
  wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  // A memory DC needs a bitmap selected before it can measure text; the size of the bitmap does
  // not matter.
  wxBitmap probe(8, 8);
  wxMemoryDC dc(probe);
  dc.SetFont(bold);
  const int header = 2 * std::max(15, dc.GetTextExtent("Algy").y) + 5;
  EXPECT_EQ(list->GetHeaderHeight(), header);
  EXPECT_EQ(list->GetFooterKinds(), 2);
  list->UpdateFooterSums();
  // Two totals lines of 20 pixels and a status line of 20 would make 60, but the status sits in
  // the last totals line, which leaves 40.
  EXPECT_EQ(list->GetFooterHeight(), 20 + 40 - 20) << "the status shares the last totals line";
  const gui::FooterCell& cell = list->GetFooterCells()[1];
  // The amounts 10, 30 and 20 give the total 60; with the count of 3 passed here, the average is
  // 20.
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, false, 3).ToString(0, 2), L"60.00");
  EXPECT_EQ(gui::FooterLineValue(cell, gui::kNoCurrency, true, 3).ToString(0, 2), L"20.00");
  // The body starts right below the header, so its position has to follow the number of title
  // lines.
  EXPECT_EQ(list->GetListBox()->GetPosition().y, header);
  list->SelectByKey("3");
  EXPECT_EQ(list->GetStatusText(), "3 of 3");
}

TEST_F(ListBodyTest, ALayoutNameWrapsLongTitlesAndKeepsTheDisplayName) {
  SuperList* list = MakeList(gui::kListColumnHeaders, wxSize(200, 200));
  util::DataSourceManual* source = Apps();
  list->SetDataSource(source, "id", true);
  std::vector<SuperListColumn> columns = NameAmount(source);
  columns[0].display = "A rather long title for a narrow column";
  // The second argument is the layout name, with which long titles are wrapped to the column's
  // width.
  list->SetColumns(columns, "apps");
  list->Refresh();
  list->Update();
  // The number of header lines grows during a paint, so the test waits for one instead of reading
  // it right after SetColumns.
  ASSERT_TRUE(YieldUntil([&] { return list->GetHeaderLines() > 1; })) << "the paint wraps the title";
  EXPECT_GT(list->GetHeaderLines(), 1);
  // The wrapped text is kept apart from the column: the display name has no line breaks added,
  // while GetHeaderTitle returns the broken text.
  EXPECT_EQ(list->GetListBox()->GetColumns()[0].display, "A rather long title for a narrow column");
  EXPECT_NE(list->GetHeaderTitle(0).Find('\n'), wxNOT_FOUND);
}

// ---- The list item in a form ----------------------------------------------------------------

class ListFormTest : public FormTest {};

TEST_F(ListFormTest, ResourceListPropertiesMinimumWidthAndKeepHeight) {
  RecordingForm* form = MakeForm(
      Root("MAIN", gui::kKindPanel,
           "<object class=\"SuperList\" name=\"LST\"><style>ML_COLUMN_HEADERS|ML_NOSORT|ML_NO_COLLAPSE_STATUS"
           "</style><minwidth>600</minwidth><size>300,120</size></object>"),
      "MAIN", frame_);
  ASSERT_TRUE(form->Show());
  auto* list = Window<SuperList>(form, "LST");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetWindowStyleFlag() & (gui::kListNoSort | gui::kListNoCollapseStatus),
            gui::kListNoSort | gui::kListNoCollapseStatus);
  EXPECT_EQ(list->GetListBox()->GetMinWidth(), 600);
  EXPECT_FALSE(list->KeepsHeight());
  // This item is built by hand rather than from a resource, to follow its keep-height flag into
  // the window it creates.
  gui::GuiControlSuperList item("KEPT", nullptr);
  item.SetKeepHeight(true);
  auto* kept = dynamic_cast<SuperList*>(item.CreateWindow(frame_, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->KeepsHeight()) << "the item's keep-height flag reaches the list";

  list->SetDataSource(Apps(), "id", true);
  list->SetColumns({SuperListColumn("Name", Field(list->GetDataSource(), L"name"), 0, 1.0)});
  // Setting the value property selects the row with that key.
  EXPECT_TRUE(form->SetPropertyString("LST", gui::kPropValue, "2"));
  EXPECT_EQ(form->GetPropertyString("LST", gui::kPropValue, ""), "2");
  // The text handed to the getter names the column to read from the selected row, here the name of
  // the row with id 2. An empty text gives the key itself.
  EXPECT_EQ(form->GetPropertyString("LST", gui::kPropValue, "name"), "Beta");
  EXPECT_EQ(form->GetPropertyString("LST", gui::kPropShownValue, ""), "2");
  EXPECT_TRUE(form->SetPropertyString("LST", gui::kPropReadOnly, "1"));
  EXPECT_EQ(form->GetPropertyString("LST", gui::kPropReadOnly, ""), "1");
  EXPECT_TRUE(list->GetListBox()->GetCellContainer()->IsReadOnly());
}

TEST_F(ListFormTest, ListEventsReachTheFormWithTheStoredRowAndTheOldValue) {
  RecordingForm* form = MakeForm(
      Root("MAIN", gui::kKindPanel, "<object class=\"SuperList\" name=\"LST\"><size>300,120</size></object>"),
      "MAIN", frame_);
  ASSERT_TRUE(form->Show());
  auto* list = Window<SuperList>(form, "LST");
  ASSERT_NE(list, nullptr);
  util::DataSourceManual* source = Apps();
  // Sorting makes the public row differ from the stored one: Gamma is public row 0 but stored row
  // 2.
  source->SortByColumn(L"name", 1);  // Gamma, Beta, Alpha
  list->SetDataSource(source, "id", true);
  list->SetColumns(NameAmount(source));
  // Empties the log of what showing the form and binding the list may have written.
  log_.Take();

  // Public row 0 is Gamma with the amount 20, which explains the old value checked below.
  ASSERT_TRUE(list->GetListBox()->GetCellContainer()->SetControlValue("0001", 0, 0, Variant(21), nullptr));
  ASSERT_FALSE(log_.updates.empty());
  EXPECT_EQ(log_.updates.back().old_value, "20");
  EXPECT_EQ(log_.updates.back().new_value, "21");
  EXPECT_EQ(log_.updates.back().client_data, source);

  wxCommandEvent click(wxEVT_COMMAND_LEFT_CLICK, list->GetId());
  // The click carries the public row number; turning it into the stored row is left to the code
  // that reports it to the form.
  click.SetInt(0);
  click.SetEventObject(list->GetListBox());
  list->GetListBox()->GetEventHandler()->ProcessEvent(click);
  ASSERT_FALSE(log_.clicks.empty());
  EXPECT_EQ(log_.clicks.back().row, 2) << "the public row 0 is the stored row 2";

  gui::PostSuperListEvent(list, list->GetId(), gui::EVT_SUPERLIST_PAST_END(), "7");
  ASSERT_TRUE(YieldUntil([&] { return !log_.others.empty(); }));
  EXPECT_EQ(log_.others.back().kind, gui::kOtherListPastEnd);
  EXPECT_EQ(log_.others.back().value.ToString(0, 2), L"7");
}

}  // namespace

namespace {

// The updater's list: ten fields, five columns, grey locked check boxes for common modules and
// data items, no versions for data items.
class UpdaterListTest : public ListFormTest {
 protected:
  // The function handlers are shared by the whole process, so earlier ones are cleared before the
  // standard ones are registered. The expressions in Columns need find and iifs.
  UpdaterListTest() {
    comp::ClearFunctionHandlers();
    comp::RegisterFunctionHandler(new comp::StandardFunctionHandler);
  }
  // Leaves no handler behind for the tests that follow.
  ~UpdaterListTest() override { comp::ClearFunctionHandlers(); }

  static util::DataSourceManual* Updates() {
    auto* source = new util::DataSourceManual(std::vector<util::DataSourceField>{
        {L"id", util::VariantInt},         {L"app", util::VariantString},      {L"app_name", util::VariantString},
        {L"checked", util::VariantBool},   {L"client", util::VariantString},   {L"name", util::VariantString},
        {L"details", util::VariantString}, {L"ver", util::VariantString},      {L"ver_current", util::VariantString},
        {L"is_protected", util::VariantBool}});
    // The rows differ in id, client, name and tick. The rest is constant, so any difference
    // between shown versions comes from the client prefix.
    const auto add = [&](int id, const wchar_t* client, const wchar_t* name, bool checked) {
      source->AddRow({Variant(id), Variant(L"vostrel"), Variant(L"Vostrel"), Variant(checked), Variant(client),
                      Variant(name), Variant(L"details"), Variant(L"2.1"), Variant(L"2.0"), Variant(false)});
    };
    add(1, L"", L"Application", true);
    add(2, L"cmn_base", L"Common module", true);
    add(3, L"dat_rates", L"Rates", false);
    return source;
  }

  // "LST_UPDATES" of a shown form, bound to the source as the main window binds it.
  SuperList* ShowUpdates(util::DataSourceManual* source) {
    RecordingForm* form = MakeForm(Root("MAIN", gui::kKindPanel,
                                        "<object class=\"SuperList\" name=\"LST_UPDATES\"><style>ML_COLUMN_HEADERS|"
                                        "ML_VRULES</style><size>500,200</size></object>"),
                                   "MAIN", frame_);
    auto* list = form->Show() ? Window<SuperList>(form, "LST_UPDATES") : nullptr;
    if (!list) {
      // The source has not been handed to a list yet, so it is deleted here. After a null result
      // the caller must not use it.
      delete source;
      return nullptr;
    }
    // The source is bound before the columns, since a new main source drops the columns already
    // set.
    list->SetDataSource(source, "id", true);
    list->SetColumns(Columns(source));
    return list;
  }

  static std::vector<SuperListColumn> Columns(util::DataSource* source) {
    SuperListField checked(source, L"checked", 0x10, L"", gui::kThinCheck, true, 1.0);
    // The flag 0x200 locks the cell, and the brush gives it the grey that is mixed with the
    // editable tint.
    const ListStyle grey(wxBrush(wxTheColourDatabase->Find("LIGHT GREY"), wxBRUSHSTYLE_SOLID), 0x200);
    // find answers 0 when the client begins with the prefix, so a prefix further along in the text
    // does not match.
    checked.AddConditionalStyle(L"find([client], 'cmn_') == 0", grey);
    checked.AddConditionalStyle(L"find([client], 'dat_') == 0", grey);
    const auto text = [&](const wchar_t* name) { return SuperListField(source, name, 0, L"", 0, false, 1.0); };
    // The five shares add up to 1. The two version columns are expressions that give an empty text
    // for clients beginning with "dat_" and the stored version for the others.
    return {SuperListColumn("", checked, 0, 0.05), SuperListColumn("Application", text(L"app_name"), 0, 0.18),
            SuperListColumn("Update", text(L"name"), 0, 0.41),
            SuperListColumn("New Version", text(L"=iifs(find([client], 'dat_') == 0, '', [ver])"), 0, 0.18),
            SuperListColumn("Current Ver.", text(L"=iifs(find([client], 'dat_') == 0, '', [ver_current])"), 0, 0.18)};
  }
};

TEST_F(UpdaterListTest, ShowsTheUpdatesAsTheMainWindowBindsThem) {
  // The form tests do not set this themselves, and the width checks below assume a scroll bar that
  // takes room.
  testsupport::ScopedEnv overlay("GTK_OVERLAY_SCROLLING", "0");
  util::DataSourceManual* source = Updates();
  SuperList* list = ShowUpdates(source);
  ASSERT_NE(list, nullptr);
  list->SetSize(500, 200);
  SuperListBox* body = list->GetListBox();
  gui::ThinContainerListBox* cells = body->GetCellContainer();

  // Widths at two client widths: shares of what 5 x 30 px leave, the last takes the rest.
  for (int width : {500, 700}) {
    list->SetSize(width, 200);
    const int client = body->GetClientSize().x;
    const int left = client - 150;
    const std::vector<double> shares = {0.05, 0.18, 0.41, 0.18};
    std::vector<int> expected;
    int sum = 0;
    for (double share : shares) {
      // For a client width of 485, 335 pixels are left to share: the columns get 46, 90, 167 and
      // 90.
      expected.push_back(static_cast<int>(share / 1.0 * left) + 30);
      sum += expected.back();
    }
    const int last = static_cast<int>(0.18 / 1.0 * left) + 30;
    // Reduces to the client width less the other columns and one pixel: 485 - 393 - 1 = 91.
    expected.push_back(last + client - (sum + last) - 1);
    const std::vector<int> widths = body->GetColumnWidths();
    ASSERT_EQ(widths.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(widths[i], expected[i]) << "width " << width << " column " << i;
    EXPECT_NEAR(widths[4], expected[4], 1) << "width " << width << " (shares summing to 1.0 in floating point)";
  }

  // Empty versions on data rows.
  util::Variant value;
  // "0003" is the new version and "0004" the current one. Row 2 is the data row, whose version
  // must come out empty.
  cells->GetControlValue(value, cells->GetRecord("0003")->paint, 0, 0, nullptr);
  EXPECT_EQ(value.ToString(0, 2), L"2.1");
  cells->GetControlValue(value, cells->GetRecord("0003")->paint, 2, 0, nullptr);
  EXPECT_EQ(value.ToString(0, 2), L"");
  cells->GetControlValue(value, cells->GetRecord("0004")->paint, 1, 0, nullptr);
  EXPECT_EQ(value.ToString(0, 2), L"2.0");

  // Grey locked check boxes on common and data rows, centred boxes everywhere.
  const wxColour grey = wxTheColourDatabase->Find("LIGHT GREY");
  const wxColour tint(240, 245, 255);
  // The mean of the grey style and the tint of an editable field: with a grey of 192 this is (216,
  // 218, 223).
  const wxColour mixed((grey.Red() + tint.Red()) / 2, (grey.Green() + tint.Green()) / 2, (grey.Blue() + tint.Blue()) / 2);
  struct Case {
    // Row 0 has no client and stays tickable; rows 1 and 2 match "cmn_" and "dat_".
    int row;
    bool locked;
  } cases[] = {{0, false}, {1, true}, {2, true}};
  for (const Case& c : cases) {
    gui::ThinControl* check = cells->PrepareControl("0000", c.row, 0, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->alignment, wxALIGN_CENTRE);
    EXPECT_EQ(check->read_only, c.locked) << "row " << c.row;
    EXPECT_EQ(check->background_colour, c.locked ? mixed : tint) << "row " << c.row;
    gui::ThinControl* name = cells->PrepareControl("0002", c.row, 0, nullptr);
    EXPECT_EQ(name->background_colour, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW))
        << "the grey styles colour only the check-box cell";
  }

  // The painted row: the tick's box sits in the middle of its cell.
  const int w0 = body->GetColumnWidths()[0];
  const int height = body->OnMeasureItem(1);
  wxBitmap bitmap(body->GetClientSize().x, height);
  {
    // The DC lives in its own block, so the bitmap is released before it is converted to an image.
    wxMemoryDC dc(bitmap);
    const int top = body->GetRowTop(1);
    dc.SetDeviceOrigin(0, -top);
    body->OnDrawItem(dc, wxRect(0, top, bitmap.GetWidth(), height), 1);
  }
  const wxImage image = bitmap.ConvertToImage();
  // The vertical centre uses the line height without the rule's pixel, unlike the measured height
  // of the row.
  const int boxLeft = (w0 - 13) / 2, boxTop = (body->GetRowHeight() - 13) / 2;
  const wxColour corner(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1));
  EXPECT_EQ(corner, mixed) << "the cell outside the box is grey";
  // Six pixels below the top corner is halfway down the left edge of the 13-pixel box.
  const wxColour edge(image.GetRed(boxLeft, boxTop + 6), image.GetGreen(boxLeft, boxTop + 6),
                      image.GetBlue(boxLeft, boxTop + 6));
  EXPECT_NE(edge, mixed) << "the box's frame at the centred place";
  // Saves a picture only when the environment variable names a file; an ordinary run skips this
  // block.
  if (const char* shot = std::getenv("VOSTREL_LIST_SHOT")) {
    // The rows as the body paints them, for a look by eye.
    wxBitmap all(body->GetClientSize().x, 3 * height);
    wxMemoryDC dc(all);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    for (int row = 0; row < 3; ++row) {
      const int top = body->GetRowTop(row);
      // Stacks the rows in one bitmap: row 2 with a height of 21 is moved so that its top lands on
      // y 42.
      dc.SetDeviceOrigin(0, row * height - top);
      wxRect rect(0, top, all.GetWidth(), body->OnMeasureItem(row));
      body->OnDrawSeparator(dc, rect, row);
      body->OnDrawItem(dc, rect, row);
    }
    // The bitmap must leave the DC before it can be saved.
    dc.SelectObject(wxNullBitmap);
    all.SaveFile(shot, wxBITMAP_TYPE_PNG);
  }
}

TEST_F(UpdaterListTest, ATickAClickAndHomeAndEndReachTheForm) {
  // The list grabs the mouse while a button is down: its window must be on the screen.
  frame_->Show();
  util::DataSourceManual* source = Updates();
  SuperList* list = ShowUpdates(source);
  ASSERT_NE(list, nullptr);
  SuperListBox* body = list->GetListBox();
  gui::ThinContainerListBox* cells = body->GetCellContainer();
  ASSERT_TRUE(YieldUntil([&] { return body->IsShownOnScreen(); }));
  // Sends the event straight to the body's handlers, without moving the real pointer. The left
  // button counts as held for the press and as up for the release.
  const auto mouse = [&](wxEventType type, const wxPoint& at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(body);
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    body->GetEventHandler()->ProcessEvent(event);
  };
  const auto key = [&](wxEventType type, int code) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetEventObject(body);
    body->GetEventHandler()->ProcessEvent(event);
    // Runs the events that the key handlers queued, so the form's log is up to date when the
    // lambda returns.
    wxTheApp->ProcessPendingEvents();
  };
  log_.Take();

  // The tick of the application's own row.
  gui::ThinControl* check = cells->PrepareControl("0000", 0, 0, nullptr);
  // Adds up three offsets: the cell in the body, the box in the cell, and six pixels to the middle
  // of the box.
  const wxPoint box = check->rect.GetTopLeft() +
                      gui::CheckBoxRect(check->rect.GetSize(), check->alignment).GetTopLeft() + wxPoint(6, 6);
  mouse(wxEVT_LEFT_DOWN, box);
  // A click is a press and a release at the same point; the checks come after both.
  mouse(wxEVT_LEFT_UP, box);
  // Column 3 is "checked", which was true for row 0.
  EXPECT_FALSE(source->GetBool(3, 0));
  ASSERT_FALSE(log_.updates.empty());
  const gui::UpdateEvent& tick = log_.updates.back();
  EXPECT_EQ(tick.name, "LST_UPDATES");
  // The update reports the source's column as data and the row as index.
  EXPECT_EQ(tick.data, source->GetColumnNumber(L"checked"));
  EXPECT_EQ(tick.index, 0);
  // Both texts are built through Variant, so the test does not depend on how a boolean is spelt.
  EXPECT_EQ(tick.old_value, Variant(true).ToString(0, 2));
  EXPECT_EQ(tick.new_value, Variant(false).ToString(0, 2));
  EXPECT_NE(log_.Take().find("Changed LST_UPDATES"), std::string::npos);
  ASSERT_FALSE(log_.clicks.empty()) << "the ticked row is reported, so the details follow it";
  EXPECT_EQ(log_.clicks.back().row, 0);

  // A click on a row's name.
  const wxPoint name(cells->PrepareControl("0002", 1, 0, nullptr)->rect.GetTopLeft() + wxPoint(5, 4));
  // Cleared so that the count of exactly one click below belongs to this press and release alone.
  log_.clicks.clear();
  mouse(wxEVT_LEFT_DOWN, name);
  mouse(wxEVT_LEFT_UP, name);
  ASSERT_EQ(log_.clicks.size(), 1u);
  EXPECT_EQ(log_.clicks[0].name, "LST_UPDATES");
  // The source is not sorted here, so the public index and the stored row are the same number.
  EXPECT_EQ(log_.clicks[0].index, 1);
  EXPECT_EQ(log_.clicks[0].row, 1);

  // Home and End move the selection and the form learns of it when the keys come up.
  const struct {
    int code, row;
  } moves[] = {{WXK_HOME, 0}, {WXK_END, 2}};
  for (const auto& move : moves) {
    // Cleared for each key, so that a report from the key before cannot be counted again.
    log_.clicks.clear();
    key(wxEVT_KEY_DOWN, move.code);
    key(wxEVT_KEY_UP, move.code);
    EXPECT_EQ(body->GetSelection(), move.row) << move.code;
    // One key press gives one report, although the press and the release both pass through the
    // body.
    ASSERT_EQ(log_.clicks.size(), 1u) << move.code;
    EXPECT_EQ(log_.clicks[0].index, move.row) << move.code;
  }
}

}  // namespace
