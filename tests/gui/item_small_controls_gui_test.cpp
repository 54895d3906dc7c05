// Windows of the small controls made from resource objects: the check box and radio button,
// the colour swatch, the image picker, the popup window and the wizard with its pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/settings.h>

#include "gui/controls/check_box.h"
#include "gui/controls/colour_select.h"
#include "gui/controls/image_select.h"
#include "gui/controls/popup_window.h"
#include "gui/controls/wizard.h"
#include "item_window_fixture.h"

namespace {

// Bold font and both colours: which kinds apply them is part of what is checked.
const std::string kLooks = "<font><weight>bold</weight></font><fg>#102030</fg><bg>#405060</bg>";

using SmallItems = ItemWindowTest;

// Neither the font, the colours of `kLooks` nor the tooltip were applied.
void ExpectNoLooks(wxWindow* window) {
  // None of the callers' tooltips may arrive, though their resources do name one.
  EXPECT_EQ(window->GetToolTipText(), "");
  // Equality with the default font also rules out the bold weight of kLooks.
  EXPECT_EQ(window->GetFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  // Only the difference from #102030 and #405060 is checked, since the default colours depend on
  // the desktop theme.
  EXPECT_NE(window->GetForegroundColour(), wxColour(0x10, 0x20, 0x30));
  EXPECT_NE(window->GetBackgroundColour(), wxColour(0x40, 0x50, 0x60));
}

TEST_F(SmallItems, TwinsStartOnOnlyForOneAndTakeTheFontOfTheCheckBox) {
  // ON and R1 carry the same looks, so the two kinds can be compared. R1 opens a radio group and
  // R2, having no group style, joins it.
  ASSERT_NE(Make("<object class=\"wxCheckBox\" name=\"ON\"><label>On</label><checked>1</checked>" + kLooks +
                 "</object><object class=\"wxCheckBox\" name=\"TRUE\"><checked>true</checked></object>"
                 "<object class=\"wxCheckBox\" name=\"THREE\"><style>wxCHK_3STATE</style></object>"
                 "<object class=\"wxRadioButton\" name=\"R1\"><label>R</label><style>wxRB_GROUP</style>" +
                 kLooks +
                 "</object><object class=\"wxRadioButton\" name=\"R2\"><checked>1</checked></object>"),
            nullptr);
  auto* on = Window<gui::CheckBox>("ON");
  ASSERT_NE(on, nullptr);
  EXPECT_TRUE(on->GetValue());
  EXPECT_EQ(on->GetLabel(), "On");
  EXPECT_EQ(on->GetName(), "ON");
  EXPECT_EQ(on->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  // Only "1" starts the box on; the word "true" leaves it off.
  EXPECT_FALSE(Window<gui::CheckBox>("TRUE")->GetValue());
  EXPECT_TRUE(Window<gui::CheckBox>("THREE")->Is3State());
  auto* r1 = Window<gui::RadioButton>("R1");
  auto* r2 = Window<gui::RadioButton>("R2");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r1->GetName(), "R1");
  // The bold font that the check box took from the same text is not applied to a radio button.
  EXPECT_NE(r1->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  // The two share a group, so R2 starting on means that R1 must be off.
  EXPECT_TRUE(r2->GetValue());
  EXPECT_FALSE(r1->GetValue());
}

TEST_F(SmallItems, ColourSelectorKeepsItsDefaultLooksAndServesItsValue) {
  // The tooltip and looks are given only to show that they are not applied. UNSET has no value at
  // all, for the default colour.
  ASSERT_NE(Make("<object class=\"ColourSelector\" name=\"COLOUR\"><value>RED</value><size>30,20</size>"
                 "<tooltip>tip</tooltip>" +
                 kLooks + "</object><object class=\"ColourSelector\" name=\"UNSET\"/>"),
            nullptr);
  auto* swatch = Window<gui::ColourSelect>("COLOUR");
  ASSERT_NE(swatch, nullptr);
  // This is the default name of a wxPanel: the object's name is not given to the window, so a
  // search by window name would not find "COLOUR".
  EXPECT_EQ(swatch->GetName(), "panel");
  EXPECT_EQ(swatch->GetSize(), wxSize(30, 20));
  ExpectNoLooks(swatch);
  gui::GuiItem* item = Item("COLOUR");
  // The colour name RED is read back as 0x and six small hex digits, whichever way the colour was
  // written.
  EXPECT_EQ(item->GetProperty(swatch, gui::kPropValue, ""), "0xff0000");
  EXPECT_EQ(item->GetProperty(swatch, gui::kPropShownValue, "d"), "d");
  // A write takes the # form as well as the 0x form, and capitals are read back small: #00FF80
  // becomes 0x00ff80.
  EXPECT_TRUE(item->SetProperty(swatch, gui::kPropShownValue, "#00FF80"));
  EXPECT_EQ(item->GetProperty(swatch, gui::kPropShownValue, ""), "0x00ff80");
  EXPECT_TRUE(item->SetProperty(swatch, gui::kPropValue, "0x0000ff"));
  EXPECT_EQ(item->GetProperty(swatch, gui::kPropValue, ""), "0x0000ff");
  // Without a window a write is refused and a read gives the empty text, not a default colour.
  EXPECT_FALSE(item->SetProperty(nullptr, gui::kPropValue, "0x0000ff"));
  EXPECT_EQ(item->GetProperty(nullptr, gui::kPropValue, ""), "");
  // A swatch without a value answers black.
  EXPECT_EQ(Item("UNSET")->GetProperty(Window("UNSET"), gui::kPropValue, ""), "0x000000");
}

TEST_F(SmallItems, ImageSelectorTakesDropsAndKeepsItsDefaultLooks) {
  // The value is there to show that it has no effect; the size is the one setting that must
  // arrive.
  ASSERT_NE(Make("<object class=\"ImageSelector\" name=\"IMAGE\"><value>ignored</value><size>60,40</size>"
                 "<tooltip>tip</tooltip>" +
                 kLooks + "</object>"),
            nullptr);
  auto* picker = Window<gui::ImageSelect>("IMAGE");
  ASSERT_NE(picker, nullptr);
  // Like the swatch, the picker keeps the default name of a wxPanel.
  EXPECT_EQ(picker->GetName(), "panel");
  EXPECT_EQ(picker->GetSize(), wxSize(60, 40));
  EXPECT_NE(dynamic_cast<gui::ImageDropTarget*>(picker->GetDropTarget()), nullptr);
  ExpectNoLooks(picker);
  // The value is not served; the control base answers the rest.
  gui::GuiItem* item = Item("IMAGE");
  // Even the default "d" does not come back, unlike the shown value of the swatch.
  EXPECT_EQ(item->GetProperty(picker, gui::kPropValue, "d"), "");
  EXPECT_FALSE(item->SetProperty(picker, gui::kPropValue, "x"));
  // This id is not special to the picker, so the control base handles it and really disables the
  // window.
  EXPECT_TRUE(item->SetProperty(picker, gui::kPropEnabled, "0"));
  EXPECT_FALSE(picker->IsEnabled());
  EXPECT_EQ(item->GetProperty(picker, gui::kPropReadOnly, ""), "1");
}

// ---- Popup window and wizard ------------------------------------------------------------------

class TopLevelItems : public ItemWindowTest {
 protected:
  // Each call writes a file with a new number, so one test can build several windows without
  // overwriting a file. The object must be named "TOP", as that is the name looked up. The tests
  // keep the returned window in a unique_ptr, which destroys it at the end of the test.
  wxWindow* MakeTop(wxWindow* parent, const std::string& object) {
    topFile_ = WriteResource("top" + std::to_string(++files_) + ".xrc", object);
    return gui::CreateControlFromResource(parent, topFile_, "TOP", &form_);
  }
  wxString topFile_;
};

TEST_F(TopLevelItems, PopupWindowIsABorderlessDialogSizedAndCentred) {
  // Only wxCAPTION is named in the resource, so the other flags found on the window were added
  // while it was made.
  std::unique_ptr<wxWindow> made(
      MakeTop(frame_, "<object class=\"PopupWindow\" name=\"TOP\"><size>200,120</size><style>wxCAPTION</style>"
                      "<object class=\"wxButton\" name=\"INSIDE\"><label>B</label></object></object>"));
  auto* popup = dynamic_cast<gui::PopupWindow*>(made.get());
  ASSERT_NE(popup, nullptr);
  // The default name of a wxDialog, not the object's "TOP".
  EXPECT_EQ(popup->GetName(), "dialog");
  EXPECT_TRUE(popup->HasFlag(wxBORDER_NONE));
  EXPECT_TRUE(popup->HasFlag(wxCAPTION));
  EXPECT_TRUE(popup->HasFlag(wxTAB_TRAVERSAL));
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(popup->GetMinSize(), wxSize(200, 120));
  EXPECT_EQ(popup->GetSize(), wxSize(200, 120));
  const wxPoint origin = frame_->ClientToScreen(wxPoint(0, 0));
  // The offset is half the room left in the frame's full size, less one, counted from the corner
  // of its client area. For a frame 500 wide and 400 high this gives (500 - 200) / 2 - 1 = 149
  // across and (400 - 120) / 2 - 1 = 139 down.
  EXPECT_EQ(popup->GetPosition(), wxPoint(origin.x + (frame_->GetSize().x - 200) / 2 - 1,
                                          origin.y + (frame_->GetSize().y - 120) / 2 - 1));
  ASSERT_EQ(popup->GetChildren().size(), 1u);
  EXPECT_EQ(popup->GetChildren().front()->GetName(), "INSIDE");
}

// Left open inside the name attribute: whoever appends to it writes the name, the closing quote
// and the end of the tag.
const std::string kPage = "<object class=\"wxWizardPageSimple\" name=\"";

class Wizards : public TopLevelItems {
 protected:
  // Presses a button of the wizard as a click would.
  static void Press(gui::Wizard* wizard, int id) {
    // The button is found by its standard id among the wizard's windows. A failed ASSERT leaves
    // only Press, not the test that called it.
    wxWindow* button = wizard->FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    // The event is handled before this call returns, so the current page can be checked right
    // after Press without running an event loop.
    button->GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(Wizards, PagesInResourceOrderThereAndBack) {
  // Pages come in two spellings, wxWizardPageSimple and wxWizardPage, and both must end up in the
  // same chain. ONE holds a button, to show that a page's own objects are made too.
  std::unique_ptr<wxWindow> made(MakeTop(
      frame_, "<object class=\"wxWizard\" name=\"TOP\"><title>Steps</title>" + kPage +
                  "ONE\"><object class=\"wxButton\" name=\"B1\"><label>b</label></object></object>" + kPage +
                  "TWO\"/><object class=\"wxWizardPage\" name=\"THREE\"/></object>"));
  auto* wizard = dynamic_cast<gui::Wizard*>(made.get());
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->GetTitle(), "Steps");
  // No position was given in the resource, which leaves the wizard in the screen's corner.
  EXPECT_EQ(wizard->GetPosition(), wxPoint(0, 0));
  std::vector<wxWizardPage*> pages;
  // The wizard's other children, such as its buttons, are skipped by the cast. wxWidgets lists
  // children in the order they were made, so the pages come out in resource order.
  for (wxWindow* child : wizard->GetChildren()) {
    if (auto* page = dynamic_cast<gui::WizardPage*>(child)) pages.push_back(page);
  }
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0]->GetName(), "ONE");
  // The chain has open ends: the first page has nothing before it and the last nothing after it,
  // and each page in between is linked both ways.
  EXPECT_EQ(pages[0]->GetPrev(), nullptr);
  EXPECT_EQ(pages[0]->GetNext(), pages[1]);
  EXPECT_EQ(pages[1]->GetName(), "TWO");
  EXPECT_EQ(pages[2]->GetName(), "THREE");
  EXPECT_EQ(pages[2]->GetPrev(), pages[1]);
  EXPECT_EQ(pages[2]->GetNext(), nullptr);
  EXPECT_NE(pages[0]->FindWindow("B1"), nullptr);
  // The standard buttons walk the chain: forward to the end, then back the same way.
  ASSERT_TRUE(wizard->ShowPage(pages[0]));
  // Two steps forward reach THREE by way of TWO, and two steps back must pass TWO again before
  // ONE.
  Press(wizard, wxID_FORWARD);
  EXPECT_EQ(wizard->GetCurrentPage(), pages[1]);
  Press(wizard, wxID_FORWARD);
  EXPECT_EQ(wizard->GetCurrentPage(), pages[2]);
  Press(wizard, wxID_BACKWARD);
  EXPECT_EQ(wizard->GetCurrentPage(), pages[1]);
  Press(wizard, wxID_BACKWARD);
  EXPECT_EQ(wizard->GetCurrentPage(), pages[0]);
}

TEST_F(Wizards, AWizardWithoutPagesHasNoFirstPageAndKeepsItsPosition) {
  std::unique_ptr<wxWindow> empty(MakeTop(frame_, "<object class=\"wxWizard\" name=\"TOP\"/>"));
  auto* wizard = dynamic_cast<gui::Wizard*>(empty.get());
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->GetCurrentPage(), nullptr);
  // The test is for the base class wxWizardPage, so a page of another kind than gui::WizardPage
  // would be noticed too.
  for (wxWindow* child : wizard->GetChildren()) EXPECT_EQ(dynamic_cast<wxWizardPage*>(child), nullptr);
  // The first wizard is still alive here; the second one has its own file and shows that a given
  // position is kept instead of the corner.
  std::unique_ptr<wxWindow> placed(
      MakeTop(frame_, "<object class=\"wxWizard\" name=\"TOP\"><position>30,40</position></object>"));
  EXPECT_EQ(placed->GetPosition(), wxPoint(30, 40));
}

TEST_F(Wizards, APageOutsideAWizardMakesNothing) {
  // The page is put into an ordinary panel. The rest of the resource is still built, so Make
  // succeeds, but the page is left out together with the button inside it.
  ASSERT_NE(Make(kPage + "LOST\"><object class=\"wxButton\" name=\"B\"><label>b</label></object></object>"),
            nullptr);
  EXPECT_EQ(Window("LOST"), nullptr);
  EXPECT_EQ(Window("B"), nullptr);
}

}  // namespace
