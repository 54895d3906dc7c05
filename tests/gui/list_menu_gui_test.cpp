// The list header's menu, the export of the shown rows, saved column layouts through a settings
// file the test installs, and the column chooser built from the real "maint.xrc".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "column_text.h"
#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "gui/controls/file_dialog.h"
#include "gui/list/column_chooser.h"
#include "gui/base/list_events.h"
#include "gui/loader/loader.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"
#include "test_support.h"
#include "util/data_files.h"
#include "util/settings_file.h"

namespace {

using gui::SuperList;
using gui::SuperListColumn;
using gui::SuperListField;
using util::Variant;

Variant Text(const wchar_t* text) { return Variant(std::wstring(text)); }

// Two decimals here, which must match the precision used where a test builds its expected width
// with FromCDouble.
std::string Describe(const std::vector<SuperListColumn>& columns) { return DescribeColumns(columns, 2); }

// Shared ground for the list tests: a shown frame that holds the lists, a temporary folder, and
// hooks that record which files would be opened and which layouts report a change.
class ListMenuTest : public ::testing::Test {
 protected:
  ListMenuTest()
      : overlay_("GTK_OVERLAY_SCROLLING", "0"),
        frame_(new wxFrame(nullptr, wxID_ANY, "list menu", wxDefaultPosition, wxSize(640, 400))) {
    // Keeps an exported file from being started in another program; the path is only recorded, and
    // true tells the caller that opening worked.
    gui::SetDocumentOpener([this](const wxString& path) {
      opened_.push_back(path);
      return true;
    });
    // Bound on the frame, not on a list, so one binding hears the lists placed in it. The event's
    // text is the layout name.
    frame_->Bind(gui::EVT_SUPERLIST_LAYOUT(), [this](gui::SuperListEvent& event) { layouts_.push_back(event.text); });
    frame_->Show();
    // Dialogs recorded before this test are dropped, so that a test can count its own from zero.
    testsupport::TakeShownDialogs();
  }
  // Destroy only schedules a top-level window for deletion, and idle processing carries it out
  // while the members its handlers use still exist. The hooks are cleared because they hold
  // references to this fixture and to local variables of the test that set them.
  ~ListMenuTest() override {
    frame_->Destroy();
    wxTheApp->ProcessIdle();
    gui::SetDocumentOpener(nullptr);
    gui::SetFileDialogAnswer(nullptr);
  }

  // The frame is the parent and deletes the list with itself, so a test deletes a list only when
  // destruction is what it wants to see.
  SuperList* MakeList() {
    return new SuperList(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 300), gui::kListColumnHeaders);
  }

  // id, name, amount, note: three orders.
  static util::DataSourceManual* Orders() {
    // The values are picked for the export: quotes inside a name, spaces around notes, a letter
    // outside ASCII, and one amount below the filter limit of 10.
    auto* source = new util::DataSourceManual(std::vector<util::DataSourceField>{
        {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"amount", util::VariantDouble},
        {L"note", util::VariantString}});
    source->AddRow({Variant(1), Text(L"Ann"), Variant(5.0), Text(L"  x  ")});
    source->AddRow({Variant(2), Text(L"Bob \"B\""), Variant(20.5), Text(L" caf\u00e9")});
    source->AddRow({Variant(3), Text(L"Cid"), Variant(30.0), Text(L"y")});
    return source;
  }

  // Goes straight to the list's handler and returns when the command has been handled, so its
  // effects can be checked on the next line. No menu is opened, so a disabled item does not stop
  // the command.
  void SendMenu(SuperList* list, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
  }

  // Queued events are delivered first, then idle processing deletes windows that are waiting for
  // it. Tests call this before they look at layout events or at whether a dialog is gone.
  void Flush() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }

  // Members are constructed in this order, so the variable is set before the frame and any list
  // exist. The temporary folder lives in the base class so that derived fixtures can build paths
  // from it in their initialisers.
  testsupport::ScopedEnv overlay_;
  testsupport::TempDir dir_;
  wxFrame* frame_;
  std::vector<wxString> opened_;
  std::vector<wxString> layouts_;
};

// ---- Export ----------------------------------------------------------------------------------

class ListExportTest : public ListMenuTest {
 protected:
  // The orders above 10, by name descending, with a two-field column, a hidden one, a trimmed
  // note, two columns without a title and the child records' items.
  SuperList* MakeExportList() {
    // The list shows orders 3 and 2, in that order, and each test compares the written file with
    // the strings kept below, so a change here has to be matched there.
    SuperList* list = MakeList();
    util::DataSourceManual* orders = Orders();
    list->SetDataSource(orders, "id", true);
    auto* items = new util::DataSourceManual(
        std::vector<util::DataSourceField>{{L"order_id", util::VariantInt}, {L"item", util::VariantString}});
    // The two items of order 2 are separated by one of order 3, so the export has to collect them
    // by order_id and cannot rely on neighbouring rows.
    items->AddRow({Variant(2), Text(L"b1")});
    items->AddRow({Variant(3), Text(L"c1")});
    items->AddRow({Variant(2), Text(L"b2")});
    list->SetDataSource(items, "order_id", true, false);
    // A column with two fields becomes two columns in the file, and its title is numbered for
    // them: "Who 1" and "Who 2".
    SuperListColumn who("Who", SuperListField(orders, L"name"), 0, 100);
    who.fields.push_back(SuperListField(orders, L"amount"));
    SuperListColumn secret("Secret", SuperListField(orders, L"id"), 0, 40);
    secret.flags = gui::kColumnHidden;
    list->SetColumns({who, secret, SuperListColumn("Note", SuperListField(orders, L"note", gui::kFieldBlankRepeats), 0, 80),
                      SuperListColumn("", SuperListField(orders, L"=[amount] * 2"), 0, 50),
                      SuperListColumn("", SuperListField(orders, L"id"), 0, 30),
                      SuperListColumn("Items", SuperListField(items, L"item"), 0, 0.5)});
    // The filter drops Ann with 5.0, and the 1 asks for descending names, so Cid comes before Bob.
    // Filter and sorting are applied to the source before the list is refreshed from it.
    orders->AddFilter(L"[amount] > 10");
    orders->SortByColumn(L"name", 1);
    orders->ApplyFilterSort();
    list->Refresh(true);
    return list;
  }

  // Every value is quoted and lines end with a carriage return and line feed. Secret is missing
  // altogether, while the two columns without a title keep their place as empty strings.
  const std::string header_ = "\"Who 1\",\"Who 2\",\"Note\",\"\",\"\",\"Items\"\r\n";
  // The fourth value is the formula column, 30.0 x 2, written with two decimals like the amount,
  // while the integer id has none.
  const std::string cid_ = "\"Cid\",\"30.00\",\"y\",\"60.00\",\"3\",\"c1\"\r\n";
  // The note is the only text that depends on the encoding, so it is passed in. Quotes in the name
  // are doubled, and both items share one quoted value with a line break between them.
  std::string Bob(const std::string& note) const {
    return "\"Bob \"\"B\"\"\",\"20.50\",\"" + note + "\",\"41.00\",\"2\",\"b1\r\nb2\"\r\n";
  }
};

// The same list is written twice. The plain file turns the accented letter into a bare "e"; the
// other starts with the UTF-8 byte order mark and keeps the letter as two bytes. In both the
// leading space of the note is gone.
TEST_F(ListExportTest, ShownRowsAndColumnsInBothEncodings) {
  SuperList* list = MakeExportList();
  const std::filesystem::path plain = dir_.path() / "plain.csv";
  const std::filesystem::path utf8 = dir_.path() / "utf8.csv";
  ASSERT_TRUE(list->ExportRows(plain.wstring(), false));
  ASSERT_TRUE(list->ExportRows(utf8.wstring(), true));
  EXPECT_EQ(testsupport::ReadFile(plain), header_ + cid_ + Bob("cafe"));
  EXPECT_EQ(testsupport::ReadFile(utf8), "\xEF\xBB\xBF" + header_ + cid_ + Bob("caf\xC3\xA9"));
  EXPECT_TRUE(opened_.empty()) << "writing alone opens nothing";
}

TEST_F(ListExportTest, TheCommandWritesThenOpensTheFile) {
  SuperList* list = MakeExportList();
  const std::filesystem::path target = dir_.path() / "out.csv";
  int asked = 0;
  // Stands in for the user: it checks how the dialog was set up, changes its filter and returns
  // the chosen path. The dialog arrives as const, hence the cast below, and filter indexes count
  // from 0.
  gui::SetFileDialogAnswer([&](const VslFileDialog& dialog) {
    ++asked;
    EXPECT_EQ(dialog.GetMessage(), "Choose output destination");
    EXPECT_EQ(dialog.GetWildcard(), "Comma-delimited|*.csv|Comma-delimited UTF-8|*.csv");
    EXPECT_EQ(dialog.GetName(), "filedlg");
    EXPECT_TRUE(dialog.HasFlag(wxFD_SAVE) && dialog.HasFlag(wxFD_OVERWRITE_PROMPT));
    // The second filter is the UTF-8 choice.
    const_cast<VslFileDialog&>(dialog).SetFilterIndex(1);
    return wxString(target.wstring());
  });
  SendMenu(list, gui::kMenuExport);
  EXPECT_EQ(asked, 1);
  const wxString written = target.wstring();
  // The opener gets exactly the chosen path, and only once. The file's contents are compared as
  // well, since the filter choice has to reach the writer.
  EXPECT_EQ(opened_, std::vector<wxString>{written});
  EXPECT_EQ(testsupport::ReadFile(written.ToStdString()), "\xEF\xBB\xBF" + header_ + cid_ + Bob("caf\xC3\xA9"));
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

TEST_F(ListExportTest, CancelAndFailureOpenNothing) {
  SuperList* list = MakeExportList();
  // An empty path is the answer for Cancel. The folder is checked too, because a file created
  // before the answer was examined would show up there.
  gui::SetFileDialogAnswer([](const VslFileDialog&) { return wxString(); });
  SendMenu(list, gui::kMenuExport);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "nothing written after Cancel";

  // The parent folders do not exist, so the file cannot be created. The user must get one message
  // that names the path, and the opener must not be called.
  const wxString missing = (dir_.path() / "no" / "such" / "out.csv").wstring();
  gui::SetFileDialogAnswer([&](const VslFileDialog&) { return missing; });
  SendMenu(list, gui::kMenuExport);
  EXPECT_TRUE(opened_.empty()) << "a failed write opens nothing";
  const std::vector<testsupport::ShownDialog> shown = testsupport::TakeShownDialogs();
  // An assertion that ends the test, since the next line reads the first entry.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].message.find(missing.ToStdWstring()), std::wstring::npos) << "the message names the file";
}

// ---- Menu ------------------------------------------------------------------------------------

std::vector<std::string> Items(wxMenu* menu) {
  // Each item becomes its id and label, with a mark when it is disabled and another when it has a
  // help text; a separator is a dash. GetItemLabelText leaves out mnemonics and accelerators, so
  // the expected strings hold the plain label.
  std::vector<std::string> items;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) {
      items.push_back("-");
      continue;
    }
    items.push_back(std::to_string(item->GetId()) + " " + std::string(item->GetItemLabelText().utf8_str()) +
                    (item->IsEnabled() ? "" : " (off)") + (item->GetHelp().empty() ? "" : " +help"));
  }
  return items;
}

// The items are fixed when the menu is first asked for, but whether export is enabled follows the
// list's state: the same list shows it off without a data source and on after getting one.
TEST_F(ListMenuTest, ItemsAndEnabling) {
  SuperList* plain = MakeList();
  EXPECT_EQ(Items(plain->GetHeaderMenu()), std::vector<std::string>{"491 Export to Excel (off)"});
  int asked = 0;
  gui::SetFileDialogAnswer([&](const VslFileDialog&) {
    ++asked;
    return wxString();
  });
  // The command is sent although its item is disabled, so the handler itself has to refuse; the
  // count shows that it does not even ask for a file.
  SendMenu(plain, gui::kMenuExport);
  EXPECT_EQ(asked, 0) << "without a data source the export does nothing";
  util::DataSourceManual* orders = Orders();
  plain->SetDataSource(orders, "id", true);
  EXPECT_EQ(Items(plain->GetHeaderMenu()), std::vector<std::string>{"491 Export to Excel"});
  // Kept as built: a layout name given later adds nothing.
  plain->SetColumns({SuperListColumn("Name", SuperListField(orders, L"name"), 0, 1.0)}, "later");
  EXPECT_EQ(plain->GetHeaderMenu()->GetMenuItemCount(), 1u);

  // A second list is needed because the first one keeps its menu. Here the layout name is known
  // before the menu is built, so the two layout commands appear after a separator, and they are
  // enabled even without a data source.
  SuperList* laid = MakeList();
  laid->SetColumns({SuperListColumn("Name", SuperListField(nullptr, L"=1"), 0, 1.0)}, "orders");
  EXPECT_EQ(Items(laid->GetHeaderMenu()),
            (std::vector<std::string>{"491 Export to Excel (off)", "-", "493 Select columns", "492 Reset to defaults"}));
}

// ---- Saved layouts ---------------------------------------------------------------------------

class ListLayoutStoreTest : public ListMenuTest {
 protected:
  // The path is built from the base class's folder, which already exists at this point. Installing
  // the new settings file returns the previous one, which is held here and put back by the
  // destructor.
  ListLayoutStoreTest() : settings_((dir_.path() / "settings.xml").wstring()) {
    previous_ = util::SetSettingsFile(std::make_unique<util::SettingsFile>(settings_));
  }
  ~ListLayoutStoreTest() override { util::SetSettingsFile(std::move(previous_)); }

  static std::vector<SuperListColumn> Columns(const std::vector<const wchar_t*>& titles) {
    std::vector<SuperListColumn> columns;
    for (const wchar_t* title : titles) columns.emplace_back(title, SuperListField(nullptr, L"=1"), 0, 0.25);
    return columns;
  }
  // A file that was never created reads as an empty string, so comparing with "" checks that
  // nothing was written.
  std::string Saved() const {
    return std::filesystem::exists(settings_) ? testsupport::ReadFile(settings_) : std::string();
  }

  std::wstring settings_;
  std::unique_ptr<util::SettingsFile> previous_;
};

TEST_F(ListLayoutStoreTest, NothingIsReadOrWrittenWithoutAName) {
  SuperList* list = MakeList();
  std::vector<SuperListColumn> columns = Columns({L"A", L"B"});
  columns[1].width = 80;
  list->SetColumns(columns);
  // Without a layout name no positions are handed out, so both columns stay at -1.
  EXPECT_EQ(Describe(*list->GetColumns()), "A@-1 0.25 | B@-1 80.00");
  // Reset, Clear and destruction are the places where a layout could reach the file, so all three
  // are gone through before the file is checked.
  list->ResetLayout(*list->GetColumns());
  list->Clear();
  delete list;
  EXPECT_EQ(Saved(), "");
}

TEST_F(ListLayoutStoreTest, ChangesAreSavedByClearAndDestructionAndReadBack) {
  SuperList* list = MakeList();
  list->SetColumns(Columns({L"A", L"Due\nDate", L"C"}), "orders");
  EXPECT_EQ(Describe(*list->GetColumns()), "A@0 0.25 | Due\nDate@1 0.25 | C@2 0.25") << "no saved layout yet";
  list->Clear();
  EXPECT_EQ(Saved(), "") << "an unchanged layout is not written";

  // Clear has dropped the columns and the layout name, so both have to be given again before the
  // layout can change.
  list->SetColumns(Columns({L"A", L"Due\nDate", L"C"}), "orders");
  // The user hides A, renames C and moves it first.
  std::vector<SuperListColumn>& columns = *list->GetColumns();
  // A position of -1 sorts C in front of A at 0. When the table is applied, positions are numbered
  // from 0 again, so C ends at 0, A at 1 and the date column at 2.
  columns[0].flags |= gui::kColumnHidden;
  columns[2].display = "Third";
  columns[2].sort = -1;
  // Making the table and applying it is the route the chooser's result takes, and it marks the
  // layout as changed, so that Clear writes it this time.
  std::unique_ptr<util::DataSourceManual> table(list->MakeColumnTable());
  list->ApplyColumnTable(*table);
  list->Clear();
  EXPECT_NE(Saved().find("name=\"Due Date\""), std::string::npos) << Saved();
  EXPECT_NE(Saved().find("display=\"Third\""), std::string::npos) << Saved();
  EXPECT_NE(Saved().find("width=\"0.250000\""), std::string::npos) << Saved();
  EXPECT_EQ(list->GetLayoutName(), "");

  // Read back into a new set with a column the layout does not know and without B's namesake.
  list->SetColumns(Columns({L"A", L"New", L"Due\nDate", L"C"}), "orders");
  // The file holds C, A and the date column in that order. New is unknown to it and goes in behind
  // A, its left neighbour in the given set, which moves the date column from 2 to 3.
  EXPECT_EQ(Describe(*list->GetColumns()), "C@0 0.25 'Third' | A@1 0.25 hidden | New@2 0.25 | Due\nDate@3 0.25");

  // The same name again keeps the user's arrangement; destruction writes it.
  list->SetColumns(Columns({L"C", L"A", L"Due\nDate", L"Z"}), "orders");
  // This time there was no Clear in between, so the arrangement comes from the columns in place.
  // New is not in the given set and goes; Z goes in behind the date column.
  EXPECT_EQ(Describe(*list->GetColumns()), "C@0 0.25 'Third' | A@1 0.25 hidden | Due\nDate@2 0.25 | Z@3 0.25");
  EXPECT_TRUE(list->IsLayoutChanged());
  delete list;
  EXPECT_NE(Saved().find("name=\"Z\""), std::string::npos) << "written at destruction: " << Saved();
  // The saved entry is replaced, not added to: New belonged to an earlier set under the same name
  // and must not linger in the file.
  EXPECT_EQ(Saved().find("name=\"New\""), std::string::npos) << Saved();
}

TEST_F(ListLayoutStoreTest, ResetGivesTheApplicationsColumnsBack) {
  SuperList* list = MakeList();
  std::vector<SuperListColumn> columns = Columns({L"A", L"B"});
  columns[1].width = 120;
  list->SetColumns(columns, "orders");
  // A column the defaults never saw: installed without a layout name.
  std::vector<SuperListColumn> more = columns;
  more.emplace_back("Z", SuperListField(nullptr, L"=1"), 0, 0.5);
  // The defaults taken from the first call stay, since this one brings no name; that leaves Z as
  // the single column the reset cannot find.
  list->SetColumns(more);
  std::vector<SuperListColumn>& shown = *list->GetColumns();
  shown[0].flags |= gui::kColumnHidden;
  shown[0].display = "Renamed";
  shown[0].sort = 2;
  shown[2].sort = 0;
  testsupport::DebugLines debug;
  // Earlier calls may have reported layouts too, so the record is emptied to leave just what the
  // reset itself sends.
  layouts_.clear();
  SendMenu(list, gui::kMenuResetLayout);
  EXPECT_EQ(debug.Take(), std::vector<std::wstring>{L"Superlist: Reset Layout - column mismatch"});
  // The reset does not renumber: Z keeps its position 0 beside A's restored 0, and A comes first.
  // A is visible again and has lost its new text.
  EXPECT_EQ(Describe(*list->GetColumns()), "A@0 0.25 | Z@0 0.50 | B@1 120.00");
  EXPECT_TRUE(list->IsLayoutChanged());
  // The list's own sums have to follow the reset. The two shares count 30 each and B counts 120,
  // so a total of 180 shows that A is no longer treated as hidden.
  EXPECT_EQ(list->GetListBox()->GetSums().fixed_width, 30 + 30 + 120);
  Flush();
  EXPECT_EQ(layouts_, std::vector<wxString>{"orders"});
}

// ---- Column chooser --------------------------------------------------------------------------

class ColumnChooserTest : public ListMenuTest {
 protected:
  // The chooser loads its dialog from a resource file, so the loader and the search path for
  // panels have to be ready before Open is called.
  ColumnChooserTest() {
    gui::InitLoader();
    util::AddSearchPath(L"panel", wxString(VOSTREL_RESOURCE_DIR).ToStdWstring());
  }
  // Closed choosers are deleted first, while the loader and search paths they were built with
  // still exist; only then are those taken down.
  ~ColumnChooserTest() override {
    Flush();
    util::ClearSearchPaths();
    gui::ShutdownLoader();
  }

  // A (share 0.25), B (120 pixels), C (share 0.5) under the layout name "orders".
  SuperList* MakeChooserList() {
    // The column order decides the uids in the chooser's table: A is "1", B is "2" and C is "3",
    // which is how the tests select them.
    SuperList* list = MakeList();
    std::vector<SuperListColumn> columns = {SuperListColumn("A", SuperListField(nullptr, L"=1"), 0, 0.25),
                                            SuperListColumn("B", SuperListField(nullptr, L"=2"), 0, 120),
                                            SuperListColumn("C", SuperListField(nullptr, L"=3"), 0, 0.5)};
    list->SetColumns(columns, "orders");
    return list;
  }

  // Loads and initialises the chooser directly, without a modal loop, so a test can drive it step
  // by step. It gets the address of the list's defaults and not a copy, so the list must outlive
  // it. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  gui::ColumnChooser* Open(SuperList* list, util::DataSource* table) {
    const wxString path = util::FindInSearchPath(L"maint.xrc", L"panel");
    EXPECT_FALSE(path.empty());
    auto* chooser = new gui::ColumnChooser(frame_, path, "COLUMNS", table, &list->GetColumnDefaults());
    chooser->Load();
    EXPECT_NE(chooser->GetWindow(), nullptr);
    for (const char* name : {"LST_COLUMNS", "BTN_RESET", "BTN_OK", "BTN_CANCEL", "BTN_MOVE_UP", "BTN_MOVE_TOP",
                             "BTN_MOVE_DOWN", "BTN_MOVE_BOTTOM"}) {
      EXPECT_NE(chooser->FindWindowByName(name), nullptr) << name;
    }
    EXPECT_TRUE(chooser->OnInitForm());
    return chooser;
  }

  // Calls the handler directly, so the effect is there on return. The index is the row for a click
  // in the list and stays -1 for a button.
  static void Click(gui::ColumnChooser* chooser, const wxString& name, int index = -1) {
    gui::ClickEvent event(name, index, 0, wxDefaultPosition, wxString());
    chooser->OnClick(event);
  }
  // Setting the value moves the selection; the click that follows passes the selected row to the
  // chooser, as a real click would, so that the move buttons match it.
  static void Select(gui::ColumnChooser* chooser, const wxString& uid) {
    chooser->SetValue("LST_COLUMNS", uid);
    Click(chooser, "LST_COLUMNS", chooser->GetControl<SuperList>("LST_COLUMNS")->GetListBox()->GetSelection());
  }
  // The table's titles in row order with their positions, and the enabled move buttons.
  static std::string State(gui::ColumnChooser* chooser, util::DataSource& table) {
    // One string holds row order, positions, the selected uid in brackets and the enabled buttons,
    // so a single comparison catches a move that updates one of them and forgets another.
    std::string text;
    for (int row = 0; row < table.GetRowCount(); ++row) {
      text += std::string(wxString(table.GetStringByName(L"name", row)).utf8_str()) +
              std::to_string(table.GetValueByName(L"sort", row).ToInt()) + " ";
    }
    text += "[" + std::string(chooser->GetValue("LST_COLUMNS").utf8_str()) + "]";
    for (const char* name : {"BTN_MOVE_UP", "BTN_MOVE_TOP", "BTN_MOVE_DOWN", "BTN_MOVE_BOTTOM"}) {
      // Skips the nine characters of "BTN_MOVE_", leaving UP, TOP, DOWN or BOTTOM.
      if (chooser->IsEnabled(name)) text += std::string(" ") + (name + 9);
    }
    return text;
  }
};

TEST_F(ColumnChooserTest, InitialisedFromTheTable) {
  SuperList* list = MakeChooserList();
  std::unique_ptr<util::DataSourceManual> table(list->MakeColumnTable());
  // The positions of A and B are swapped before opening, so that row order and position disagree
  // and the chooser has to sort. B, with uid 2, becomes the first row, where moving up or to the
  // top is not possible.
  table->SetValueByName(L"sort", 0, Variant(1));
  table->SetValueByName(L"sort", 1, Variant(0));
  gui::ColumnChooser* chooser = Open(list, table.get());
  EXPECT_EQ(State(chooser, *table), "B0 A1 C2 [2] DOWN BOTTOM") << "sorted by position, the first row selected";
  auto* own = chooser->GetControl<SuperList>("LST_COLUMNS");
  EXPECT_EQ(Describe(*own->GetColumns()), "Name@-1 0.50 | Hidden@-1 0.25 | Autosize@-1 0.25");
  EXPECT_EQ(own->GetLayoutName(), "") << "the chooser's own list keeps no layout";
  EXPECT_EQ(table->GetStringByName(L"display", 0), L"B");
  // Rows are read after sorting, so row 1 is A and row 0 is B. A share such as A's 0.25 counts as
  // autosize, and B's 120 pixels do not.
  EXPECT_TRUE(table->GetValueByName(L"autosize", 1).ToBool());
  EXPECT_FALSE(table->GetValueByName(L"autosize", 0).ToBool());
  chooser->Close(0);
  Flush();
}

TEST_F(ColumnChooserTest, MovesFollowTheSelection) {
  SuperList* list = MakeChooserList();
  std::unique_ptr<util::DataSourceManual> table(list->MakeColumnTable());
  gui::ColumnChooser* chooser = Open(list, table.get());
  // The steps build on each other, so their order matters. From A0 B1 C2, moving C to the top
  // gives C0 A1 B2, and moving B up then gives C0 B1 A2. A move past either end and an unknown
  // button change nothing, and the selection stays with the moved column.
  const struct {
    const char* select;  // uid, or null to keep the selection
    const char* button;
    const char* after;
  } steps[] = {
      {"3", "BTN_MOVE_TOP", "C0 A1 B2 [3] DOWN BOTTOM"},
      {"2", "BTN_MOVE_UP", "C0 B1 A2 [2] UP TOP DOWN BOTTOM"},
      {nullptr, "BTN_MOVE_BOTTOM", "C0 A1 B2 [2] UP TOP"},
      {nullptr, "BTN_MOVE_DOWN", "C0 A1 B2 [2] UP TOP"},
      {"1", "BTN_MOVE_DOWN", "C0 B1 A2 [1] UP TOP"},
      {"3", "BTN_MOVE_UP", "C0 B1 A2 [3] DOWN BOTTOM"},
      {nullptr, "BTN_SOMETHING", "C0 B1 A2 [3] DOWN BOTTOM"},
  };
  for (const auto& step : steps) {
    if (step.select) Select(chooser, step.select);
    Click(chooser, step.button);
    EXPECT_EQ(State(chooser, *table), step.after) << step.button;
  }
  // No selection: no move, and every move button is off.
  chooser->SetValue("LST_COLUMNS", "");
  // An index of -1 reports a click that hit no row. The two moves sent afterwards arrive although
  // their buttons are off, so the handler has to cope with an empty selection.
  Click(chooser, "LST_COLUMNS", -1);
  EXPECT_EQ(State(chooser, *table), "C0 B1 A2 []");
  Click(chooser, "BTN_MOVE_DOWN");
  Click(chooser, "BTN_MOVE_BOTTOM");
  EXPECT_EQ(State(chooser, *table), "C0 B1 A2 []");
  chooser->Close(0);
  Flush();
}

TEST_F(ColumnChooserTest, ResetRestoresTheDefaults) {
  SuperList* list = MakeChooserList();
  std::unique_ptr<util::DataSourceManual> table(list->MakeColumnTable());
  // Values go in by position: uid, title, display text, position, hidden, autosize, size. The
  // title is in no default, so this row has to come through the reset unchanged.
  table->AddRow({Variant(4), Text(L"Unknown"), Text(L"Mine"), Variant(3), Variant(true), Variant(false), Variant(50.0)});
  gui::ColumnChooser* chooser = Open(list, table.get());
  // Text, visibility, autosize and size are altered on different rows, and C is moved to the top,
  // so the reset has to restore each kind of change and the row order as well.
  table->SetValueByName(L"display", 1, Text(L"Bee"));
  table->SetValueByName(L"hidden", 0, Variant(true));
  table->SetValueByName(L"autosize", 1, Variant(true));
  table->SetValueByName(L"size", 1, Variant(0.3));
  Select(chooser, "3");
  Click(chooser, "BTN_MOVE_TOP");
  Click(chooser, "BTN_RESET");
  std::string rows;
  for (int row = 0; row < table->GetRowCount(); ++row) {
    rows += std::string(wxString(table->GetStringByName(L"display", row)).utf8_str()) + "@" +
            std::to_string(table->GetValueByName(L"sort", row).ToInt()) +
            (table->GetValueByName(L"hidden", row).ToBool() ? " hidden" : "") +
            (table->GetValueByName(L"autosize", row).ToBool() ? " auto " : " px ") +
            std::string(wxString::FromCDouble(table->GetValueByName(L"size", row).ToDouble(), 2).utf8_str()) + "; ";
  }
  EXPECT_EQ(rows, "A@0 auto 0.25; B@1 px 120.00; C@2 auto 0.50; Mine@3 hidden px 50.00; ")
      << "a title the defaults do not know stays as it was";
  chooser->Close(0);
  Flush();
}

TEST_F(ColumnChooserTest, OkAndCancelCloseAndTheListTakesTheTable) {
  SuperList* list = MakeChooserList();
  // The room is what shares are divided from: the available width less the fixed sum of 30 + 120 +
  // 30 and the gutter. It is measured before anything is applied, as B's 120 pixels become 120 /
  // room below.
  const int room = list->GetListBox()->GetAvailableWidth() - list->GetListBox()->GetSums().fixed_width -
                   list->GetListBox()->GetGutterWidth();
  const int widthOfA = list->GetListBox()->GetColumnWidth(size_t{0});
  // Cancel runs first and applies nothing, so the list is still as built when the OK pass makes
  // its own table.
  for (const char* button : {"BTN_CANCEL", "BTN_OK"}) {
    std::unique_ptr<util::DataSourceManual> table(list->MakeColumnTable());
    gui::ColumnChooser* chooser = Open(list, table.get());
    // The weak reference turns null when the window is deleted, which makes it possible to test
    // for that without touching a dead pointer.
    wxWeakRef<wxWindow> window(chooser->GetWindow());
    Select(chooser, "3");
    Click(chooser, "BTN_MOVE_TOP");
    // C has just moved to the top, so row 0 is C, row 1 is A and row 2 is B.
    table->SetValueByName(L"autosize", 1, Variant(false));  // A: a share becomes pixels
    table->SetValueByName(L"autosize", 2, Variant(true));   // B: pixels become a share
    table->SetValueByName(L"hidden", 2, Variant(true));
    table->SetValueByName(L"display", 0, Text(L"See"));
    Click(chooser, button);
    EXPECT_TRUE(chooser->IsClosing()) << button;
    Flush();
    EXPECT_FALSE(window) << button << ": the dialog goes";
    // The chooser edits the table for either button and never touches the list; applying the table
    // is left to the caller, which does so after OK alone.
    if (std::string(button) == "BTN_CANCEL") continue;
    layouts_.clear();
    list->ApplyColumnTable(*table);
    // A takes the pixel width it had on screen, so switching from share to pixels does not make it
    // jump. B becomes a share and is hidden, while C keeps 0.50 and gains its display text.
    EXPECT_EQ(Describe(*list->GetColumns()), "C@0 0.50 'See' | A@1 " + std::to_string(widthOfA) +
                                                 ".00 | B@2 " + std::string(wxString::FromCDouble(120.0 / room, 2).utf8_str()) +
                                                 " hidden");
    EXPECT_TRUE(list->IsLayoutChanged());
    Flush();
    EXPECT_EQ(layouts_, std::vector<wxString>{"orders"});
  }
}

TEST_F(ColumnChooserTest, TheCommandAppliesNothingWhenTheDialogDoesNotEndWithOk) {
  SuperList* list = MakeChooserList();
  const std::string before = Describe(*list->GetColumns());
  // The test's dialog hook answers at once, without running the dialog's loop.
  SendMenu(list, gui::kMenuSelectColumns);
  // The hook records the dialog and lets it end without OK, so one entry with the right caption
  // shows that the command got as far as the chooser, and the unchanged columns show that it
  // stopped there.
  const std::vector<testsupport::ShownDialog> shown = testsupport::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Select Columns");
  EXPECT_EQ(Describe(*list->GetColumns()), before);
  Flush();
}

}  // namespace
