// Combo boxes and folder pickers made from resource objects: their property ids, the data source
// handed to a list selector, and what a form hears of a combo.
#include <gtest/gtest.h>

#include <string>

#include <wx/filename.h>

#include "comp/data_source_manual.h"
#include "control_fixture.h"
#include "forms_fixture.h"
#include "gui/controls/dir_picker.h"
#include "gui/combo/list_selector.h"
#include "gui/combo/super_combo.h"
#include "item_window_fixture.h"
#include "selector_rows.h"

namespace {

using namespace gui;

// The pieces are joined as they are, without escaping, so names and inner text must already be
// valid XML. The result sits in a sizer cell and belongs inside InBox.
std::string Object(const std::string& className, const std::string& name, const std::string& inner) {
  return InCell("<object class=\"" + className + "\" name=\"" + name + "\">" + inner + "</object>");
}

// Rows 1 Abbey, 2 Able, 3 Baker.
util::DataSourceManual* Names() { return Rows({{L"1", L"Abbey"}, {L"2", L"Able"}, {L"3", L"Baker"}}); }

// Shows a value as it is and parses nothing: no list selector.
class PlainSelector : public ComboSelector {
 public:
  wxWindow* CreateWidget(wxWindow* parent, const WidgetParams&) override { return new wxPanel(parent); }
  void ShowValue(wxWindow*, const wxString&) override {}
  // Derives from ComboSelector but not from a list selector, which is the difference the pointer
  // property has to notice.
  wxString GetDisplayText(const wxString& value) override { return "<" + value + ">"; }
  bool ParseText(const wxString&, wxString&, int*) override { return false; }
};

class ComboItems : public ItemWindowTest {};

TEST_F(ComboItems, ASuperComboServesItsValueReadOnlyFlagAndLookups) {
  ASSERT_NE(Make(InBox(Object("SuperCombo", "CMB_FIXED", "<style>wxMC_DROP|wxTE_READONLY</style><value>7</value>") +
                       Object("SuperCombo", "CMB_LIST", "<style>wxMC_DROP|wxMC_EDIT</style>"))),
            nullptr);
  auto* fixed = Window<SuperCombo>("CMB_FIXED");
  ASSERT_NE(fixed, nullptr);
  // No selector name gives no selector; the read-only style holds from the start.
  EXPECT_EQ(fixed->GetSelector(), nullptr);
  EXPECT_TRUE(fixed->IsReadOnly());
  // Each step gives set or get, the property, its argument and the expected answer; a set answers
  // "1" when it worked. Steps run in order on the same window, so the last one reads the flag that
  // the one before it turned off. Without a selector there is no row to look in, so the column
  // lookups and the shown text are empty.
  Run("CMB_FIXED", {{false, kPropReadOnly, "", "1"},
                    {false, kPropValue, "", "7"},
                    {false, kPropValue, "1", ""},
                    {false, kPropValue, "name", ""},
                    {false, kPropShownValue, "", ""},
                    {true, kPropReadOnly, "0", "1"},
                    {false, kPropReadOnly, "", "0"}});
  // The address of a plain int will do, as both calls have to refuse it before treating it as a
  // data source.
  int source = 0;
  EXPECT_FALSE(Item("CMB_FIXED")->SetPointerProperty(fixed, kPropPointer, &source)) << "no selector";
  fixed->SetSelector(new PlainSelector);
  EXPECT_FALSE(Item("CMB_FIXED")->SetPointerProperty(fixed, kPropPointer, &source)) << "not a list selector";

  auto* combo = Window<SuperCombo>("CMB_LIST");
  ASSERT_NE(combo, nullptr);
  auto* selector = new SuperListSelector(nullptr, L"id", L"name", 0, 1.0);
  // The selector starts without a source and will own the one it is given later, so the test does
  // not delete it.
  selector->SetOwnsSource(true);
  combo->SetSelector(selector);
  GuiItem* item = Item("CMB_LIST");
  // A property id next to the right one is refused even though the combo now has a list selector.
  EXPECT_FALSE(item->SetPointerProperty(combo, kPropPointer + 1, Names()));
  util::DataSourceManual* names = Names();
  EXPECT_TRUE(item->SetPointerProperty(combo, kPropPointer, names));
  EXPECT_EQ(selector->GetSource(), names);
  // Value "2" selects the row 2 Able. An argument to the value property names a column, by index
  // or by name, so "1" gives Able and not row 1. An argument to the shown value is an id to
  // translate: "3" gives Baker and leaves the value at "2". Setting the shown value to "1" also
  // sets the value.
  Run("CMB_LIST", {{true, kPropValue, "2", "1"},
                   {false, kPropValue, "", "2"},
                   {false, kPropShownValue, "", "Able"},
                   {false, kPropShownValue, "3", "Baker"},
                   {false, kPropValue, "1", "Able"},
                   {false, kPropValue, "name", "Able"},
                   {false, kPropValue, "=name", "Able"},
                   {true, kPropShownValue, "1", "1"},
                   {false, kPropValue, "", "1"},
                   {true, kPropReadOnly, "1", "1"},
                   {false, kPropReadOnly, "", "1"}});
  // The text belongs to id 1, so "1" was taken as an id and not as text to display, and turning
  // read-only on left it alone.
  EXPECT_EQ(combo->GetTextCtrl()->GetValue(), "Abbey");
}

TEST_F(ComboItems, AFolderPickerStartsInItsValueAndAnswersWithoutASeparator) {
  const wxString start = wxString::FromUTF8(dir_.path().string());
  ASSERT_NE(Make(InBox(Object("wxDirPickerCtrl", "DIR", "<value>" + dir_.path().string() + "</value>"))), nullptr);
  auto* picker = Window<DirPicker>("DIR");
  ASSERT_NE(picker, nullptr);
  // The value from the resource is just where browsing starts; the path stays empty until one is
  // set.
  EXPECT_EQ(picker->GetStartFolder(), start);
  EXPECT_EQ(picker->GetPath(), "");
  // The closing slash is dropped when the path is set, so "/tmp/some/folder/" reads back without
  // it. A shown value asked for with an argument gives that argument back unchanged.
  Run("DIR", {{true, kPropValue, "/tmp/some/folder/", "1"},
              {false, kPropValue, "", "/tmp/some/folder"},
              {false, kPropShownValue, "", "/tmp/some/folder"},
              {false, kPropShownValue, "given", "given"},
              {true, kPropShownValue, "/tmp", "1"},
              {false, kPropValue, "", "/tmp"},
              {true, kPropReadOnly, "1", "1"}});
  // Read-only is carried out by disabling the picker itself.
  EXPECT_FALSE(picker->IsThisEnabled());
}

class ComboForm : public FormTest {
 protected:
  // The focus can go only to windows that are on screen, so the frame is shown before a form is
  // made in it.
  ComboForm() {
    frame_->SetSize(400, 300);
    frame_->Show();
  }
  // Leaves no record of shown dialogs behind for the next test.
  ~ComboForm() override { testsupport::TakeShownDialogs(); }
};

TEST_F(ComboForm, TheFormHearsTheKillFocusTextChangeAndEditEvent) {
  // The text field is there to take the focus away from the combo later.
  RecordingForm* form = MakeForm(
      "<object class=\"wxPanel\" name=\"MAIN\"><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>" +
          Object("SuperCombo", "CMB", "<style>wxMC_DROP|wxMC_EDIT|wxMC_NO_LIMIT</style>") +
          Object("wxTextCtrl", "TXT", "") + "</object></object>",
      "MAIN", frame_);
  form->Show();
  auto* combo = form->GetControl<SuperCombo>("CMB");
  ASSERT_NE(combo, nullptr);
  auto* selector = new SuperListSelector(Names(), L"id", L"name", 0, 1.0);
  selector->SetOwnsSource(true);
  combo->SetSelector(selector);
  FocusWatch watch;
  watch.Watch(combo->GetTextCtrl());
  watch.Watch(form->GetControl<TextCtrl>("TXT"));
  watch.Focus(combo->GetTextCtrl());
  // Drops what creation and the first focus change logged, so the next check sees just the two
  // calls below.
  log_.Take();
  combo->SetValue("2");
  combo->OnAddEdit();
  // Notices may be queued rather than sent at once, so the queue is emptied before the log is
  // read.
  wxTheApp->ProcessPendingEvents();
  // Setting the value is heard as a text change and OnAddEdit as a click, in that order.
  EXPECT_EQ(log_.Take(), "Text CMB|Click CMB");
  watch.Focus(form->GetControl<TextCtrl>("TXT"));
  wxTheApp->ProcessPendingEvents();
  // The value changed while the combo had the focus: validated, then the focus counts as lost.
  const std::string calls = log_.Take();
  // Searched for as one run, so the order of the three calls counts while other calls may come
  // before or after them.
  EXPECT_NE(calls.find("Validate CMB|Changed CMB|FocusLost CMB"), std::string::npos) << calls;
  EXPECT_EQ(form->GetValue("CMB"), "2");
}

}  // namespace
