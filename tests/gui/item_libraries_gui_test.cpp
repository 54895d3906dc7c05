// Control libraries registered by the tests: the request a library is given, plain forwarding
// of properties to the library's item, and the keyed values of a multi-value library.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/sizer.h>

#include "gui/items/control_lib_item.h"
#include "item_window_fixture.h"

namespace {

// A library window that takes its data source.
class LibWindow : public wxPanel, public gui::IControlLib {
 public:
  // The size is handed on from the request, but the position is left to the default.
  LibWindow(wxWindow* parent, int id, const wxSize& size) : wxPanel(parent, id, wxDefaultPosition, size) {}
  // One entry goes into each list per call, so equal indexes belong to the same call and the list
  // length tells how often it was made.
  void SetDataSource(const wxString& dataSource, int flag) override {
    dataSources.push_back(dataSource);
    flags.push_back(flag);
  }
  std::vector<wxString> dataSources;
  std::vector<int> flags;
};

// A multi-value library window: values by key.
class MultiWindow : public wxPanel, public gui::IMultiLib {
 public:
  explicit MultiWindow(wxWindow* parent, int id) : wxPanel(parent, id) {}
  // Reading a key that was not set gives the empty text, and operator[] adds an empty entry for
  // it.
  wxString GetValue(const wxString& key) override { return values[key]; }
  // The call is recorded and the value stored before the answer is chosen. A write to REFUSED
  // therefore returns false yet shows up in calls, which tells a refusal by the library from a
  // call that did not reach it.
  bool SetValue(const wxString& value, const wxString& key) override {
    calls.push_back(key + "=" + value);
    values[key] = value;
    return key != "REFUSED";
  }
  gui::Form* GetForm() override { return nullptr; }
  std::map<wxString, wxString> values;
  std::vector<wxString> calls;
};

// The library's description item: answers id 0 with what was last set, and records the calls.
class LibItem : public gui::GuiControl {
 public:
  // The list belongs to the library that makes the item, so that library must outlive it. The
  // tooltip is set here and not in the resources, so finding it on a window proves that this
  // item's settings were applied.
  explicit LibItem(std::vector<std::string>* calls) : GuiControl(77, "LIBRARY_ITEM", nullptr), calls_(calls) {
    SetToolTip("from the library");
  }
  // The item describes settings and serves properties; the window itself comes from
  // TestLibrary::CreateControl.
  wxObject* CreateWindow(wxWindow*, wxSizer*, wxObject*, gui::OwningForm*, gui::CustomControlFactory) override {
    return nullptr;
  }
  // The text is kept even without a window, but only a call with a window is answered with true.
  // The record gets " window" at its end in that case, so "set 3 1" means that null was passed.
  bool SetProperty(wxWindow* window, int id, const wxString& text) override {
    calls_->push_back("set " + std::to_string(id) + " " + text.ToStdString() + (window ? " window" : ""));
    last_ = text;
    return window != nullptr;
  }
  // The id and the default are only recorded. The answer is the last text set under whatever id,
  // or empty without a window.
  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override {
    calls_->push_back("get " + std::to_string(id) + " " + defaultText.ToStdString() + (window ? " window" : ""));
    return window ? last_ : wxString();
  }

 private:
  std::vector<std::string>* calls_;
  wxString last_;
};

class TestLibrary : public gui::ControlHandler {
 public:
  TestLibrary(int kind, bool multi, bool describes) : kind_(kind), multi_(multi), describes_(describes) {}
  // The request is copied before anything is decided, so a refused control is counted as well. A
  // control text ending in "|None" makes the library return no window. The others become children
  // of the request's parent, which destroys them along with itself.
  wxWindow* CreateControl(const gui::ControlLibRequest& request) override {
    requests.push_back(request);
    if (request.control.EndsWith("|None")) return nullptr;
    if (multi_) return new MultiWindow(request.parent, request.id);
    return new LibWindow(request.parent, request.id, request.size);
  }
  int GetKind() override { return kind_; }
  // The count goes up even when null is returned, so it tells how often the library was asked. The
  // item gets a pointer to this library's own list.
  gui::GuiControl* CreateItem() override {
    ++itemsMade;
    return describes_ ? new LibItem(&calls) : nullptr;
  }
  std::vector<gui::ControlLibRequest> requests;
  std::vector<std::string> calls;
  int itemsMade = 0;

 private:
  int kind_;
  bool multi_;
  bool describes_;
};

class Libraries : public ItemWindowTest {
 protected:
  // Each test starts with three new libraries and empty records. One library is registered under
  // two names, so requests for either name end up in the same list. The flags give the
  // differences: plain_ has a description item, bare_ has none, and multi_ makes windows with
  // keyed values.
  Libraries() {
    auto* handler = dynamic_cast<gui::GuiControlControlLibHandler*>(gui::FindItemHandler("ControlLib"));
    EXPECT_NE(handler, nullptr);
    plain_ = new TestLibrary(77, false, true);
    bare_ = new TestLibrary(78, false, false);
    multi_ = new TestLibrary(gui::kKindMultiLib, true, false);
    handler->RegisterLibrary("PLAIN", plain_);
    handler->RegisterLibrary("ALSO_PLAIN", plain_);
    handler->RegisterLibrary("BARE", bare_);
    handler->RegisterLibrary("MULTI", multi_);
  }
  TestLibrary* plain_;
  TestLibrary* bare_;
  TestLibrary* multi_;
};

TEST_F(Libraries, TheRequestCarriesTheObjectsFields) {
  // The part before the bar picks the library and the request keeps the whole text. The second
  // object reaches the same library by its other name and is refused a window because of "None".
  ASSERT_NE(Make(InBox(InCell("<object class=\"ControlLib\" name=\"GRID\"><control>PLAIN|Grid</control>"
                              "<datasource>orders</datasource><value>v</value><size>120,80</size>"
                              "<position>5,6</position><style>wxALL</style><help>9</help></object>") +
                       InCell("<object class=\"ControlLib\" name=\"NONE\"><control>ALSO_PLAIN|None</control>"
                              "</object>"))),
            nullptr);
  // Both names lead here, and the refused request was recorded too.
  ASSERT_EQ(plain_->requests.size(), 2u);
  const gui::ControlLibRequest& request = plain_->requests[0];
  EXPECT_EQ(request.control, "PLAIN|Grid");
  EXPECT_EQ(request.parent, root_);
  EXPECT_EQ(request.id, Item("GRID")->GetId());
  EXPECT_EQ(request.size, wxSize(120, 80));
  // wxALL is the four sides or-ed together, 0x10, 0x20, 0x40 and 0x80, so the library receives the
  // parsed number and not the word.
  EXPECT_EQ(request.style, 0xf0);
  EXPECT_FALSE(request.reserved);
  EXPECT_EQ(request.dataSource, "orders");
  EXPECT_EQ(request.form, &form_);
  EXPECT_TRUE(request.factory == &gui::OwningForm::CreateCustomControl);

  auto* window = Window<LibWindow>("GRID");
  ASSERT_NE(window, nullptr);
  // The data source travels twice: inside the request and in one call on the finished window, with
  // flag 0.
  EXPECT_EQ(window->dataSources, std::vector<wxString>{"orders"});
  EXPECT_EQ(window->flags, std::vector<int>{0});
  // The library item's settings first, then the object's own: its name wins, the tooltip stays.
  EXPECT_EQ(window->GetName(), "GRID");
  EXPECT_EQ(window->GetToolTipText(), "from the library");
  // Two objects were read but only one item was asked for; NONE had no window to apply settings
  // to.
  EXPECT_EQ(plain_->itemsMade, 1);
  // A library that makes no window leaves a placeholder cell.
  EXPECT_TRUE(root_->GetSizer()->GetItem(size_t{1})->IsSpacer());
}

TEST_F(Libraries, PlainLibrariesForwardEveryProperty) {
  // The bar is optional: "PLAIN" alone finds its library as "BARE|x" does.
  ASSERT_NE(Make("<object class=\"ControlLib\" name=\"GRID\"><control>PLAIN</control></object>"
                 "<object class=\"ControlLib\" name=\"RAW\"><control>BARE|x</control></object>"),
            nullptr);
  gui::GuiItem* item = Item("GRID");
  EXPECT_EQ(item->GetKind(), 77);
  wxWindow* window = Window("GRID");
  // LibItem records the write and returns true without touching the window, which therefore stays
  // enabled.
  EXPECT_TRUE(item->SetProperty(window, 4, "0"));
  EXPECT_TRUE(window->IsEnabled()) << "the library's item decides";
  // Id 0 was not written. The "0" is what the write to id 4 left behind, which shows that the
  // answer comes from the library's item and that "key" was handed to it as the default.
  EXPECT_EQ(item->GetProperty(window, 0, "key"), "0");
  // A missing window does not stop the forwarding: the call reaches the item, and its false is
  // passed back.
  EXPECT_FALSE(item->SetProperty(nullptr, 3, "1"));
  EXPECT_EQ(plain_->calls, (std::vector<std::string>{"set 4 0 window", "get 0 key window", "set 3 1"}));

  // Without a library item: false and the empty text, even with a window.
  gui::GuiItem* raw = Item("RAW");
  wxWindow* rawWindow = Window("RAW");
  ASSERT_NE(rawWindow, nullptr);
  EXPECT_EQ(rawWindow->GetName(), "RAW");
  // There is no falling back to the usual control behaviour, so the window stays enabled.
  EXPECT_FALSE(raw->SetProperty(rawWindow, gui::kPropEnabled, "0"));
  EXPECT_TRUE(rawWindow->IsEnabled());
  EXPECT_EQ(raw->GetProperty(rawWindow, gui::kPropEnabled, ""), "");
}

TEST_F(Libraries, MultiValueIdsSplitKeyAndValue) {
  ASSERT_NE(Make("<object class=\"ControlLib\" name=\"VALUES\"><control>MULTI</control></object>"), nullptr);
  gui::GuiItem* item = Item("VALUES");
  EXPECT_EQ(item->GetKind(), gui::kKindMultiLib);
  auto* window = Window<MultiWindow>("VALUES");
  ASSERT_NE(window, nullptr);
  // Only the first bar splits, so "K|V|W" stores "V|W" under "K". A text without a bar serves as
  // both key and value. The plain value id does not split at all and stores "X" under the empty
  // key.
  EXPECT_TRUE(item->SetProperty(window, gui::kPropLibValue, "K|V|W"));
  EXPECT_TRUE(item->SetProperty(window, gui::kPropLibValue, "plain"));
  EXPECT_TRUE(item->SetProperty(window, gui::kPropValue, "X"));
  EXPECT_FALSE(item->SetProperty(window, gui::kPropLibValue, "REFUSED|1"));
  EXPECT_EQ(window->calls, (std::vector<wxString>{"K=V|W", "plain=plain", "=X", "REFUSED=1"}));
  // For both value ids the text passed to a read is the key, not a default to fall back on.
  EXPECT_EQ(item->GetProperty(window, gui::kPropValue, "K"), "V|W");
  EXPECT_EQ(item->GetProperty(window, gui::kPropLibValue, "plain"), "plain");
  EXPECT_EQ(item->GetProperty(window, gui::kPropValue, ""), "X");
  // Enabling is refused; other ids go to the control base.
  EXPECT_FALSE(item->SetProperty(window, gui::kPropEnabled, "0"));
  EXPECT_TRUE(window->IsEnabled());
  // The refused write changed nothing, so the window still answers as enabled.
  EXPECT_EQ(item->GetProperty(window, gui::kPropEnabled, ""), "1");
  EXPECT_TRUE(item->SetProperty(window, gui::kPropLabel, "L"));
  EXPECT_FALSE(item->SetPointerProperty(window, gui::kPropPointer, window));
  // Without a window.
  EXPECT_FALSE(item->SetProperty(nullptr, gui::kPropValue, "Y"));
  EXPECT_EQ(item->GetProperty(nullptr, gui::kPropValue, "K"), "");
  // Still the four writes from above: the enabling, the label and the write without a window did
  // not reach the library's SetValue.
  EXPECT_EQ(window->calls.size(), 4u);
}

}  // namespace
