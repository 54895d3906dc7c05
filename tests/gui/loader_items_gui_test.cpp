// Every class name the loader knows, built from one object each: kind, category, children, what
// the handler reads and what it refuses, inside a container and as a top-level object. Controls
// read the GUI font, so these run on the display.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <wx/settings.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "gui/items/bitmap_button_item.h"
#include "gui/items/box_sizer_item.h"
#include "gui/items/button_item.h"
#include "gui/items/check_box_item.h"
#include "gui/items/check_list_item.h"
#include "gui/items/choice_item.h"
#include "gui/items/combo_box_item.h"
#include "gui/items/control_lib_item.h"
#include "gui/items/grid_sizer_item.h"
#include "gui/items/panel_item.h"
#include "gui/items/picker_item.h"
#include "gui/items/rich_text_item.h"
#include "gui/items/scrolled_item.h"
#include "gui/items/selector_item.h"
#include "gui/items/sizer_item.h"
#include "gui/items/static_bitmap_item.h"
#include "gui/items/static_text_item.h"
#include "gui/items/sub_panel_item.h"
#include "gui/items/super_combo_item.h"
#include "gui/items/super_list_item.h"
#include "gui/items/text_box_item.h"
#include "gui/items/wizard_item.h"
#include "../util/zip_maker.h"
#include "loader_fixture.h"
#include "test_support.h"
#include "util/data_files.h"
#include "util/image_database.h"

namespace {

using gui::GuiItem;

// The item as its class; a wrong class ends the test.
template <class T>
T& As(GuiItem* item) {
  // A null item takes the same path as a wrong class, because dynamic_cast returns null for both.
  // The result is a reference, so a check can chain getters without testing a pointer first.
  auto* typed = dynamic_cast<T*>(item);
  if (!typed) throw std::runtime_error("the item is not of the expected class");
  return *typed;
}

// One row of the table in EachClassBuildsItsItem. A row drives two builds, one inside a parent and
// one as a top-level object with a file name, and states what each must give.
struct ClassCase {
  const char* className;
  // Pasted between the object tags without escaping, so it must be well-formed XML itself: an
  // ampersand in a label is written as an entity.
  std::string properties;  // the object's inner XML
  bool inSizer;            // sizer items and spacers live in a sizer
  int kind;                // 0: the handler refuses the object
  // Compared only when the build inside a parent yields an item. Rows with kind 0 carry zeros here
  // that nothing reads.
  int category;
  // INT_MAX where the item sets no limit, 0 for items that take no children and 1 for a sizer
  // cell.
  int maxChildren;
  int topLevelKind;  // the kind as a top-level object; 0: refused
  // May be null when the row has nothing more to check. It can run twice, first on the item with a
  // parent and then on the top-level one, so its expectations must hold for both or branch on
  // GetParent().
  std::function<void(GuiItem*)> check;
};

// Supplies the two parents items are built under, a panel and a box sizer inside it, plus an image
// archive that holds a single picture, red.png.
class ItemClasses : public LoaderTest {
 protected:
  // Runs once before the first test of the suite. wxWidgets decodes PNG data only after its
  // handler is registered, so the rows that name the picture "red" depend on this.
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  // An image data file, so that a name looked up and missing there would be reported.
  ItemClasses() : panel_("ROOT", nullptr), sizer_(gui::kKindBoxSizer, "SIZER", &panel_) {
    // The archive has to be written before it is registered as the source of images.
    const auto archive = dir_.path() / "images.dat";
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // write is recorded and construction goes on.
    EXPECT_TRUE(testzip::Write(archive, {{"red.png", PngBytes(wxColour(200, 30, 10))}}));
    util::RegisterDataFile(L"image", archive.wstring());
    // Drops whatever was recorded up to here, so that the check for no dialogs at the end of
    // EachClassBuildsItsItem concerns that test alone.
    testsupport::TakeShownDialogs();
  }
  // Images and data files are registered outside the fixture object, so they must be undone here
  // or they would carry over into the next test. This body runs before the base class is
  // destroyed, while dir_ still exists.
  ~ItemClasses() override {
    util::ClearImages();
    util::CloseDataFiles();
  }

  // Builds the row's object by one of two routes. An empty fileName creates it through
  // CreateItemFromNode under a parent, and any other name hands the node to the class's handler
  // with no parent. Null means the object was refused.
  std::unique_ptr<GuiItem> Build(const ClassCase& c, const wxString& fileName) {
    // The name is fixed, since the test compares it with GetName(). The element lives only until
    // Build returns, while the item is used after that.
    Element object(std::string("<object class=\"") + c.className + "\" name=\"ITEM_NAME\">" + c.properties +
                   "</object>");
    if (!fileName.empty()) {
      // A class without a handler also ends as null, so the caller sees it just like an object
      // that its handler refused.
      gui::GuiItemHandler* handler = gui::FindItemHandler(c.className);
      return std::unique_ptr<GuiItem>(handler ? handler->ReadNode(object.get(), nullptr, fileName) : nullptr);
    }
    // The cast gives both branches of the conditional a common type. Pointers to the panel class
    // and to the sizer class do not convert to each other.
    GuiItem* parent = c.inSizer ? static_cast<GuiItem*>(&sizer_) : &panel_;
    // The caller owns the item although it has a parent; the parent must outlive it, which holds
    // because both parents are members of the fixture.
    return std::unique_ptr<GuiItem>(gui::CreateItemFromNode(object.get(), parent));
  }

  // Declared before sizer_ because members are built in this order and sizer_ receives the address
  // of panel_. Destruction runs the other way, so the sizer goes first.
  gui::GuiContainerPanel panel_;
  gui::GuiSizerBoxSizer sizer_;
};

// A smallest possible child object. Rows add it to show whether a class reads its children, or
// that it ignores them, as SubPanel does.
const std::string kPanelChild = "<object class=\"wxPanel\" name=\"CHILD\"/>";

// Runs the whole table in one test. Order matters little between rows, but the dialog check after
// the loop covers all of them together, so a reported image name fails the test without saying
// which row caused it.
TEST_F(ItemClasses, EachClassBuildsItsItem) {
  const int many = INT_MAX;
  const ClassCase cases[] = {
      {"wxPanel", "<hidden>1</hidden><bg>#102030</bg><title>T</title>" + kPanelChild, false, 1, 1, many, 1,
       [](GuiItem* item) {
         auto& panel = As<gui::GuiContainerPanel>(item);
         EXPECT_TRUE(panel.IsPanelHidden());
         EXPECT_EQ(panel.GetWindowColour(), wxColour(0x10, 0x20, 0x30));
         // Only a top-level panel takes its name as its title.
         EXPECT_EQ(panel.GetTitle(), item->GetParent() ? "T" : "ITEM_NAME");
         // The title and colour elements stand beside the child object and are not counted as
         // children.
         EXPECT_EQ(panel.GetChildren().size(), 1u);
       }},
      {"SubPanel", "<panel_name>NOPE</panel_name><panel_alias>AL</panel_alias>" + kPanelChild, false, 2, 1, many, 2,
       [](GuiItem* item) {
         auto& sub = As<gui::GuiContainerSubPanel>(item);
         EXPECT_EQ(sub.GetPanelName(), "NOPE");
         EXPECT_EQ(sub.GetPanelAlias(), "AL");
         EXPECT_TRUE(sub.GetChildren().empty()) << "its own child objects are not read";
       }},
      {"wxScrolledWindow", "<ppux>1</ppux><ppuy>2</ppuy><unitsx>3</unitsx><unitsy>4</unitsy>" + kPanelChild, false, 7,
       1, many, 7,
       [](GuiItem* item) {
         auto& scrolled = As<gui::GuiContainerScrolled>(item);
         // The four numbers differ, so a swap of the axes, or of pixels and units, would show up
         // here.
         EXPECT_EQ(scrolled.GetPixelsPerUnit(), wxSize(1, 2));
         EXPECT_EQ(scrolled.GetUnits(), wxSize(3, 4));
         EXPECT_EQ(scrolled.GetChildren().size(), 1u);
       }},
      {"wxDialog", "<size>400,300</size><style>wxCAPTION</style><centered>0</centered>" + kPanelChild, false, 3, 1,
       many, 3,
       [](GuiItem* item) {
         auto& dialog = As<gui::GuiContainer>(item);
         EXPECT_EQ(dialog.GetSize(), wxSize(400, 300));
         // The row has no position element, and -1,-1 is what wxWidgets uses for a default
         // position.
         EXPECT_EQ(dialog.GetPosition(), wxPoint(-1, -1));
         // The value of wxCAPTION alone: when a style is given, no default dialog style is mixed
         // in.
         EXPECT_EQ(dialog.GetStyle(), 1 << 29);
         EXPECT_FALSE(dialog.IsCentered());
         EXPECT_EQ(dialog.GetChildren().size(), 1u);
       }},
      {"PopupWindow", "", false, 4, 1, many, 4, nullptr},
      {"wxSashWindow", "<style>wxSW_3D</style>", false, 8, 1, many, 8,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiContainer>(item).GetStyle(), 0xc0); }},
      {"wxSashLayoutWindow", "", false, 9, 1, many, 9, nullptr},
      {"wxWizard", "<title>Set up</title>" + kPanelChild, false, 5, 1, many, 5,
       [](GuiItem* item) {
         EXPECT_EQ(As<gui::GuiContainer>(item).GetTitle(), "Set up");
         // This row has no bitmap element, so the bitmap stays invalid. The next row names "red",
         // found in the archive as red.png without its extension being written, and expects a
         // valid one.
         EXPECT_FALSE(As<gui::GuiContainerWizard>(item).GetBitmap().IsOk());
       }},
      {"wxWizard", "<bitmap>red</bitmap>", false, 5, 1, many, 5,
       [](GuiItem* item) { EXPECT_TRUE(As<gui::GuiContainerWizard>(item).GetBitmap().IsOk()); }},
      {"wxWizardPageSimple", kPanelChild, false, 6, 1, many, 6, nullptr},
      {"wxWizardPage", "", false, 6, 1, many, 6, nullptr},
      {"unknown", "<style>wxALL</style>", false, 16, 4, 0, 16,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0xf0); }},
      {"wxWindow", "", false, 16, 4, 0, 16, nullptr},
      {"wxHtmlWindow", "<style>wxHW_SCROLLBAR_AUTO</style>", false, 17, 4, 0, 17,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x4); }},
      {"WebBrowse", "", false, 18, 4, 0, 18, nullptr},
      {"wxButton", "<default>1</default><label>&amp;OK</label>", false, 37, 4, 0, 37,
       [](GuiItem* item) {
         EXPECT_TRUE(As<gui::GuiControlButton>(item).IsDefault());
         // The XML parser turns the entity into a plain ampersand, and the loader keeps it as the
         // mnemonic mark instead of stripping it.
         EXPECT_EQ(As<gui::GuiControl>(item).GetLabel(), "&OK");
       }},
      {"wxBitmapButton", "<bitmap>no_such_image</bitmap>", false, 38, 4, 0, 38,
       [](GuiItem* item) { EXPECT_FALSE(As<gui::GuiControlBitmapButton>(item).GetBitmaps().normal.IsOk()); }},
      {"FlatButton", "<style>FLAT_BUTTON_NO_FOCUS</style><bitmap>red</bitmap>", false, 39, 4, 0, 38,
       [](GuiItem* item) {
         EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x1);
         const gui::ButtonBitmaps& images = As<gui::GuiControlBitmapButton>(item).GetBitmaps();
         // One bitmap name is enough for three of the pictures: normal, hover and disabled.
         EXPECT_TRUE(images.normal.IsOk() && images.hover.IsOk() && images.disabled.IsOk());
         // The pressed picture is not derived from the normal one and stays invalid when it is not
         // given.
         EXPECT_FALSE(images.pressed.IsOk());
       }},
      {"FlatChoice", "", false, 40, 4, 0, 38, nullptr},
      {"wxTextCtrl", "<maxlength>10</maxlength><style>wxTE_MULTILINE|wxFMT_CURRENCY</style>", false, 23, 4, 0, 0,
       [](GuiItem* item) {
         auto& text = As<gui::GuiControlTextBox>(item);
         EXPECT_EQ(text.GetMaxLength(), 10);
         // Without min and max elements the range is 0 to 100.
         EXPECT_EQ(text.GetMin(), 0);
         EXPECT_EQ(text.GetMax(), 100);
         // The style text is split in two. wxTE_MULTILINE ends up here as 0x20, while
         // wxFMT_CURRENCY goes to the format flags as 0x10000 and must not appear in the style.
         EXPECT_EQ(text.GetStyle(), 0x20);
         EXPECT_EQ(text.GetFormatFlags(), 0x10000);
       }},
      {"wxSpinCtrl", "<min>-5</min><max>0x20</max><style>wxTE_READONLY</style>", false, 48, 4, 0, 0,
       [](GuiItem* item) {
         auto& spin = As<gui::GuiControlTextBox>(item);
         // No maxlength element gives -1, not 0.
         EXPECT_EQ(spin.GetMaxLength(), -1);
         EXPECT_EQ(spin.GetMin(), -5);
         // Numbers may be written in hexadecimal: 0x20 is 2 * 16 = 32.
         EXPECT_EQ(spin.GetMax(), 32);
         EXPECT_EQ(spin.GetFormatFlags(), 0);
       }},
      {"wxCheckBox", "<checked>true</checked><value>1</value><style>wxCHK_3STATE</style>", false, 26, 4, 0, 26,
       [](GuiItem* item) {
         // "checked" replaces "value" and is kept as written.
         EXPECT_EQ(As<gui::GuiControl>(item).GetValue(), "true");
         EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x1000);
       }},
      {"wxDirPickerCtrl", "<value>/tmp</value><style>wxDIRP_DEFAULT_STYLE</style>", false, 27, 4, 0, 27,
       [](GuiItem* item) {
         EXPECT_EQ(As<gui::GuiControl>(item).GetValue(), "/tmp");
         // One style name can stand for several bits, here 0x8 + 0x2 = 0xa.
         EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0xa);
       }},
      {"wxStaticText", "<label>Name:</label><wrap>300</wrap><style>STATIC_CLICKABLE</style>", false, 19, 4, 0, 19,
       [](GuiItem* item) {
         auto& text = As<gui::GuiControlStaticText>(item);
         // The text is written in the label element but read back through GetValue().
         EXPECT_EQ(text.GetValue(), "Name:");
         EXPECT_EQ(text.GetWrap(), 300);
         EXPECT_EQ(text.GetStyle(), 0x1000);
       }},
      {"wxStaticLine", "<style>wxLI_VERTICAL</style>", false, 20, 4, 0, 20,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x8); }},
      {"wxStaticBox", "<label>Group</label>", false, 21, 4, 0, 21,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetLabel(), "Group"); }},
      {"wxStaticBitmap", "<bitmap>no_such_image.png</bitmap>", false, 22, 4, 0, 22,
       [](GuiItem* item) { EXPECT_FALSE(As<gui::GuiControlStaticBitmap>(item).GetBitmap().IsOk()); }},
      {"wxStaticBitmap", "<bitmap>red</bitmap>", false, 22, 4, 0, 22,
       [](GuiItem* item) { EXPECT_TRUE(As<gui::GuiControlStaticBitmap>(item).GetBitmap().IsOk()); }},
      {"wxRadioButton", "<checked>1</checked>", false, 28, 4, 0, 28,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetValue(), "1"); }},
      {"wxToggleButton", "", false, 29, 4, 0, 29,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetValue(), "0"); }},
      {"FlatToggleButton", "", false, 30, 4, 0, 29, nullptr},
      {"wxChoice", "<content><item>b</item><item>a</item><item>c</item></content>", false, 32, 4, 0, 32,
       [](GuiItem* item) { EXPECT_EQ(wxJoin(As<gui::GuiControlChoice>(item).GetEntries(), ','), "b,a,c"); }},
      {"wxComboBox", "<content>x|y</content><style>wxCB_READONLY</style>", false, 33, 4, 0, 33,
       [](GuiItem* item) {
         // Entries can also be given as one text split at the bars, next to the item elements used
         // by the wxChoice row. That row expects "b,a,c", so entries keep their written order and
         // are not sorted.
         EXPECT_EQ(wxJoin(As<gui::GuiControlComboBox>(item).GetEntries(), ','), "x,y");
         EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x10);
       }},
      {"SuperCombo", "<selector>Calendar</selector><style>wxSC_FY_JULY|wxTE_READONLY</style>", false, 35, 4, 0, 35,
       [](GuiItem* item) {
         EXPECT_EQ(As<gui::GuiControlSuperCombo>(item).GetSelector(), "Calendar");
         // wxSC_FY_JULY gives 0x800 and wxTE_READONLY 0x10, together 0x810.
         EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x810);
       }},
      {"SuperList", "<minwidth>600</minwidth><style>ML_HRULES|NO_FOCUS</style>", false, 34, 4, 0, 0,
       [](GuiItem* item) {
         auto& list = As<gui::GuiControlSuperList>(item);
         EXPECT_EQ(list.GetMinWidth(), 600);
         // The parent is a panel here, not a sizer cell. The test
         // AListInAFixedMinimumSizeCellKeepsItsHeight covers the case where this is true.
         EXPECT_FALSE(list.KeepsHeight());
         EXPECT_EQ(list.GetStyle(), 0x1002);
       }},
      {"wxListCtrl", "<style>wxLC_REPORT|wxLC_SINGLE_SEL</style>", false, 36, 4, 0, 36,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x2020); }},
      {"wxCheckList", "<content><item>One</item><item>Two</item></content>", false, 43, 4, 0, 0,
       [](GuiItem* item) { EXPECT_EQ(wxJoin(As<gui::GuiControlCheckList>(item).GetEntries(), ','), "One,Two"); }},
      {"wxCheckListBox", "", false, 43, 4, 0, 0, nullptr},
      {"wxRadioBox", "<style>wxRA_SPECIFY_ROWS</style>", false, 31, 4, 0, 0,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x8); }},
      {"wxNotebookTab", "<content>A|B</content>", false, 44, 4, 0, 0,
       [](GuiItem* item) { EXPECT_EQ(wxJoin(As<gui::GuiControlCheckList>(item).GetEntries(), ','), "A,B"); }},
      {"wxNotebook",
       "<object class=\"notebookpage\" name=\"PAGE\"><label>Tab</label>" + kPanelChild + kPanelChild +
           "</object><object class=\"NoSuch\"/><object class=\"wxButton\" name=\"ANY\"/>",
       false, 41, 4, many, 0,
       [](GuiItem* item) {
         // Any class may stand in a notebook; a class without a handler is skipped.
         ASSERT_EQ(item->GetChildren().size(), 2u);
         // The size was asserted first, so the index is valid. Children keep the order of the XML:
         // the page comes first, then the button, with NoSuch dropped from between them.
         GuiItem* page = item->GetChildren()[0];
         EXPECT_EQ(page->GetKind(), gui::kKindNotebookPage);
         EXPECT_EQ(As<gui::GuiControl>(page).GetLabel(), "Tab");
         // Both children are called CHILD and both are kept, so equal names are not merged.
         EXPECT_EQ(page->GetChildren().size(), 2u);
         EXPECT_EQ(page->GetParent(), item);
       }},
      {"wxFoldbar", kPanelChild, false, 0, 0, 0, 0, nullptr},
      {"notebookpage", kPanelChild, false, 42, 4, many, 42, nullptr},
      {"DateRange", "<style>DATE_RANGE_FY_JULY|DATE_RANGE_NO_DAY</style>", false, 45, 4, 0, 45,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x410); }},
      {"DateTime", "<style>DATE_TIME_USE_AUTO_PM</style>", false, 46, 4, 0, 46,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x1); }},
      {"wxTreeCtrl", "<style>wxTR_DEFAULT_STYLE|wxTR_HIDE_ROOT</style>", false, 47, 4, 0, 47,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x809); }},
      {"ColourSelector", "<value>0x102030</value>", false, 49, 4, 0, 0,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetValue(), "0x102030"); }},
      {"ImageSelector", "", false, 50, 4, 0, 0, nullptr},
      {"wxCalendarCtrl", "<style>wxCAL_MONDAY_FIRST|wxCAL_SHOW_HOLIDAYS</style>", false, 51, 4, 0, 0,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x3); }},
      {"wxRichTextCtrl", "<style>wxTE_READONLY</style><value>&lt;b&gt;</value>", false, 24, 4, 0, 0,
       [](GuiItem* item) {
         EXPECT_EQ(As<gui::GuiControl>(item).GetStyle(), 0x10);
         EXPECT_EQ(As<gui::GuiControl>(item).GetValue(), "<b>");
       }},
      {"RichTextCtrlToolbar", "<toolflags>bold|italic</toolflags><style>wxRE_READONLY</style>", false, 25, 4, 0, 0,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiControlRichTextToolbar>(item).GetToolFlags(), "bold|italic"); }},
      {"Diary", "", false, 52, 4, 0, 52, nullptr},
      {"sizeritem", "<flag>wxALL|wxEXPAND</flag><border>4</border><option>1</option>" + kPanelChild, true, 10, 3, 1, 0,
       [](GuiItem* item) {
         auto& cell = As<gui::GuiSizerObj>(item);
         // wxALL is 0xf0 and wxEXPAND is 0x2000; combined they give 0x20f0.
         EXPECT_EQ(cell.GetFlag(), 0x20f0);
         EXPECT_EQ(cell.GetBorder(), 4);
         // The proportion comes from the element called option.
         EXPECT_EQ(cell.GetProportion(), 1);
         EXPECT_EQ(cell.GetChildren().size(), 1u);
       }},
      {"spacer", "<size>8,9</size>", true, 11, 3, 0, 0,
       [](GuiItem* item) { EXPECT_EQ(As<gui::GuiSizerObjSpacer>(item).GetSize(), wxSize(8, 9)); }},
      {"wxBoxSizer", "<orient>wxVERTICAL</orient><label>L</label><hidden>1</hidden>", false, 12, 2, many, 0,
       [](GuiItem* item) {
         auto& box = As<gui::GuiSizerBoxSizer>(item);
         // 8 is wxVERTICAL. The wxStaticBoxSizer row below has no orient element and gets 4,
         // wxHORIZONTAL, as the default.
         EXPECT_EQ(box.GetOrientation(), 8);
         EXPECT_EQ(box.GetLabel(), "L");
         EXPECT_TRUE(box.IsHidden());
         EXPECT_FALSE(box.GetFont().IsOk()) << "no font element, no font";
       }},
      {"wxStaticBoxSizer", "<font><weight>bold</weight></font>", false, 13, 2, many, 0,
       [](GuiItem* item) {
         auto& box = As<gui::GuiSizerBoxSizer>(item);
         EXPECT_EQ(box.GetOrientation(), 4);
         // A font element with nothing but a weight still yields a usable font; bold is 700 on the
         // numeric scale.
         EXPECT_EQ(box.GetFont().GetNumericWeight(), 700);
       }},
      {"wxGridSizer", "<rows>2</rows><cols>3</cols><vgap>4</vgap><hgap>5</hgap>", false, 14, 2, many, 0,
       [](GuiItem* item) {
         auto& grid = As<gui::GuiSizerGridSizer>(item);
         EXPECT_EQ(grid.GetRows(), 2);
         EXPECT_EQ(grid.GetCols(), 3);
         // Gaps of different size, so that the vertical and horizontal ones cannot be mixed up
         // unnoticed.
         EXPECT_EQ(grid.GetVGap(), 4);
         EXPECT_EQ(grid.GetHGap(), 5);
       }},
      {"wxGridSizerProxy", "", false, 14, 2, many, 0,
       [](GuiItem* item) {
         auto& grid = As<gui::GuiSizerGridSizer>(item);
         // Without rows and cols elements the grid is 1 by 1, not 0 by 0.
         EXPECT_EQ(grid.GetRows(), 1);
         EXPECT_EQ(grid.GetCols(), 1);
       }},
      {"wxFlexGridSizer", "<growablecols>1,2</growablecols><growablerows>0</growablerows>", false, 15, 2, many, 0,
       [](GuiItem* item) {
         auto& grid = As<gui::GuiSizerGridSizer>(item);
         // The comma-separated indexes are taken as written, with no shift: "1,2" gives 1 and 2,
         // and 0 is a valid index in the rows below.
         EXPECT_EQ(grid.GrowableCols(), (std::vector<int>{1, 2}));
         EXPECT_EQ(grid.GrowableRows(), (std::vector<int>{0}));
       }},
      // No library is registered, so nothing is built.
      {"ControlLib", "<control>Lib|Thing</control>", false, 0, 0, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    std::unique_ptr<GuiItem> item = Build(c, wxString());
    // Fails both when an object is wrongly refused and when one with kind 0 is built. Being an
    // ASSERT, it ends the test, so the rows after a mismatch are not run.
    ASSERT_EQ(item != nullptr, c.kind != 0);
    if (item) {
      EXPECT_EQ(item->GetKind(), c.kind);
      EXPECT_EQ(item->GetCategory(), c.category);
      EXPECT_EQ(item->GetMaxChildren(), c.maxChildren);
      EXPECT_EQ(item->GetName(), "ITEM_NAME");
      // Calling an empty std::function would throw, hence the test. An ASSERT inside a check
      // returns from that check only, and the loop goes on.
      if (c.check) c.check(item.get());
    }
    // A second, separate object is made from the same row. The file name selects the handler route
    // in Build and is the value expected back from GetOwnResourceFile().
    std::unique_ptr<GuiItem> top = Build(c, "top.xrc");
    ASSERT_EQ(top != nullptr, c.topLevelKind != 0) << "as a top-level object";
    if (top) {
      EXPECT_EQ(top->GetKind(), c.topLevelKind);
      // The containers keep the file their object came from; wizard pages do not split it off.
      const bool keepsFile = top->GetCategory() == gui::kCategoryContainer && top->GetKind() != gui::kKindWizardPage;
      EXPECT_EQ(top->GetOwnResourceFile(), keepsFile ? "top.xrc" : "");
      // Skipped when the class becomes another kind at top level. FlatButton, for example, is 39
      // in a panel but 38 here, and its check expects flat button styles and pictures.
      if (c.check && top->GetKind() == c.kind) c.check(top.get());
    }
  }
  // An empty wizard bitmap is not looked up, and the bitmap names found nowhere are not reported.
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

// Reads the attributes shared by controls from two buttons: the first sets them all except the
// font, the second leaves most out and gives two in a form that cannot be converted.
TEST_F(ItemClasses, CommonControlAttributes) {
  Element object(
      "<object class=\"wxButton\" name=\"B\"><size>0x1e,-1</size><position>5,6</position>"
      "<tooltip>Tip</tooltip><help>007</help><enabled>0</enabled><hidden>1</hidden>"
      "<bg>#FF0000</bg><fg>##HIGHLIGHT</fg><value>v</value></object>");
  std::unique_ptr<GuiItem> item(gui::CreateItemFromNode(object.get(), &panel_));
  auto& control = As<gui::GuiControl>(item.get());
  // 0x1e is 1 * 16 + 14 = 30, and -1 passes through as the wxWidgets default for that side.
  EXPECT_EQ(control.GetSize(), wxSize(30, -1));
  EXPECT_EQ(control.GetPosition(), wxPoint(5, 6));
  EXPECT_EQ(control.GetToolTip(), "Tip");
  // Help text that is a number is normalised, so 007 becomes 7. The second button shows that 12a,
  // which is not a number throughout, stays as written.
  EXPECT_EQ(control.GetHelp(), "7");
  EXPECT_FALSE(control.IsEnabled());
  EXPECT_TRUE(control.IsHidden());
  EXPECT_EQ(control.GetValue(), "v");
  EXPECT_EQ(control.GetBackgroundColour(), *wxRED);
  // Two leading hash signs mark the name of a system colour instead of a hexadecimal value.
  EXPECT_EQ(control.GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  // Without a font element every control holds the GUI font.
  EXPECT_EQ(control.GetFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));

  Element bare("<object class=\"wxButton\" name=\"B\"><bg>nonsense</bg><help>12a</help></object>");
  std::unique_ptr<GuiItem> plain(gui::CreateItemFromNode(bare.get(), &panel_));
  auto& defaults = As<gui::GuiControl>(plain.get());
  EXPECT_EQ(defaults.GetSize(), wxSize(-1, -1));
  EXPECT_EQ(defaults.GetPosition(), wxPoint(-1, -1));
  // An unreadable colour ends up the same as a missing one: invalid, not black or some other
  // fallback.
  EXPECT_FALSE(defaults.GetBackgroundColour().IsOk());
  EXPECT_FALSE(defaults.GetForegroundColour().IsOk());
  EXPECT_EQ(defaults.GetHelp(), "12a");
  EXPECT_TRUE(defaults.IsEnabled());
  EXPECT_FALSE(defaults.IsHidden());
}

TEST_F(ItemClasses, AListInAFixedMinimumSizeCellKeepsItsHeight) {
  // One element serves both builds, so reading a node must leave it unchanged.
  Element object("<object class=\"SuperList\" name=\"L\"/>");
  // In wxWidgets 0x8000 is wxFIXED_MINSIZE and 0x2000 is wxEXPAND, the counterexample.
  for (int flag : {0x8000, 0x2000}) {
    gui::GuiSizerObj cell("CELL", &sizer_);
    // Set before the list is created in the cell, because the expected answer depends on the
    // parent's flag.
    cell.SetFlag(flag);
    // Declared after cell and therefore destroyed before it, so the item never outlives its
    // parent.
    std::unique_ptr<GuiItem> item(gui::CreateItemFromNode(object.get(), &cell));
    EXPECT_EQ(As<gui::GuiControlSuperList>(item.get()).KeepsHeight(), flag == 0x8000);
  }
}

// A library whose controls report the kind it is made with.
class TestLibrary : public gui::ControlHandler {
 public:
  // deleted is borrowed, not owned, and must stay valid until the library has been destroyed.
  TestLibrary(int kind, int* deleted) : kind_(kind), deleted_(deleted) {}
  ~TestLibrary() override { ++*deleted_; }
  wxWindow* CreateControl(const gui::ControlLibRequest&) override { return nullptr; }
  int GetKind() override { return kind_; }
  // Counts its calls through itemsMade, which lets the test prove that GetItem() does not create a
  // new item each time.
  gui::GuiControl* CreateItem() override {
    ++itemsMade;
    return new gui::GuiControl(kind_, "LIBITEM", nullptr);
  }
  int itemsMade = 0;

 private:
  int kind_;
  int* deleted_;
};

// Registers two libraries under three names, builds items through them, then shuts the loader down
// to see who deletes what.
TEST_F(ItemClasses, ControlLibrariesAreFoundByTheirName) {
  auto* handler = dynamic_cast<gui::GuiControlControlLibHandler*>(gui::FindItemHandler("ControlLib"));
  ASSERT_NE(handler, nullptr);
  // Raised by the library destructors, so it has to outlive the ShutdownLoader call below.
  int deleted = 0;
  // Made with plain new because the handler takes over the libraries it registers; the test itself
  // never deletes them.
  auto* plain = new TestLibrary(77, &deleted);
  auto* multi = new TestLibrary(gui::kKindMultiLib, &deleted);
  EXPECT_TRUE(handler->RegisterLibrary("Plain", plain));
  EXPECT_TRUE(handler->RegisterLibrary("Alias", plain));
  EXPECT_TRUE(handler->RegisterLibrary("Multi", multi));
  // A name that is taken is refused and its first library stays: the Multi|X case below still
  // expects multi.
  EXPECT_FALSE(handler->RegisterLibrary("Multi", plain));
  EXPECT_FALSE(handler->RegisterLibrary("Null", nullptr));

  struct Case {
    std::string object;
    int kind;
    const char* control;
  };
  // The part before the bar selects the library. "Other|Plain" is refused although Plain is
  // registered, since only its first part counts.
  const Case cases[] = {
      {"<object class=\"ControlLib\" name=\"C\"><control>Plain|Grid</control><value>v</value>"
       "<datasource>ds</datasource></object>",
       77, "Plain|Grid"},
      {"<object class=\"ControlLib\" name=\"C\"><control>Alias</control></object>", 77, "Alias"},
      {"<object class=\"ControlLib\" name=\"C\"><control>Multi|X</control></object>", gui::kKindMultiLib, "Multi|X"},
      {"<object class=\"ControlLib\" name=\"C\"><control>Other|Plain</control></object>", 0, ""},
      // Without properties the class text names the library.
      {"<object class=\"Plain\" subclass=\"ControlLib\" name=\"C\"/>", 0, ""},
      {"<object class=\"ControlLib\" name=\"C\"/>", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    Element object(c.object);
    std::unique_ptr<GuiItem> item(gui::CreateItemFromNode(object.get(), &panel_));
    ASSERT_EQ(item != nullptr, c.kind != 0);
    // Reached with null only for the cases that expect a refusal, as the ASSERT has already
    // stopped any other.
    if (!item) continue;
    EXPECT_EQ(item->GetKind(), c.kind);
    auto& lib = As<gui::GuiControlControlLib>(item.get());
    // The whole text is kept, including the library name and the bar.
    EXPECT_EQ(lib.GetControl(), c.control);
    // Alias has to lead to the very same object as Plain, so pointers are compared.
    EXPECT_EQ(lib.GetLibrary(), c.kind == gui::kKindMultiLib ? multi : plain);
    // The multi-library class must appear for kKindMultiLib and for no other kind, so both sides
    // are compared as booleans.
    EXPECT_EQ(dynamic_cast<gui::GuiControlMultiLib*>(item.get()) != nullptr, c.kind == gui::kKindMultiLib);
  }
  // The first case is built again because it alone has a value and a data source to read back.
  Element first(cases[0].object);
  std::unique_ptr<GuiItem> item(gui::CreateItemFromNode(first.get(), &panel_));
  EXPECT_EQ(As<gui::GuiControl>(item.get()).GetValue(), "v");
  EXPECT_EQ(As<gui::GuiControlControlLib>(item.get()).GetDataSource(), "ds");

  // A class text that is a library name reaches the handler only when it is registered under it.
  std::unique_ptr<GuiItem> byName(handler->CreateItem("Plain", "C", nullptr, {}, {}));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetKind(), 77);

  // The library's item is made once and kept.
  EXPECT_EQ(plain->GetItem(), plain->GetItem());
  // The count covers the library's whole life, including the items built in the loop above, not
  // just the two calls before this line.
  EXPECT_EQ(plain->itemsMade, 1);
  // Each library is deleted once with the handler, whatever its number of names.
  gui::ShutdownLoader();
  // Two, not three: plain has two names but is one object. From the shutdown on, handler, plain
  // and multi must not be used any more.
  EXPECT_EQ(deleted, 2);
  // Brings the loader back after the shutdown, so that whatever runs after this test finds it
  // initialised.
  gui::InitLoader();
}

}  // namespace
