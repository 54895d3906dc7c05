// Windows made from resource objects: a shown frame, a top-level panel "ROOT" built around the
// objects under test with a test form, and the item and window of each object by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "loader_fixture.h"

// Makes a plain panel for every custom control except "MISSING", and records each request.
class CustomControlForm : public gui::OwningForm {
 public:
  struct Request {
    wxString name;
    wxWindow* parent;
    int id;
    wxPoint position;
    wxSize size;
    long style;
  };
  wxWindow* CreateCustomControl(const wxString& name, wxWindow* parent, int id, const wxPoint& position,
                                const wxSize& size, long style) override {
    requests.push_back({name, parent, id, position, size, style});
    if (name == "MISSING") return nullptr;
    return new wxPanel(parent, id, position, size, 0, "made");
  }
  std::vector<Request> requests;
};

// One step of a property table: a set (expecting its answer "1" or "0") or a get (expecting its text).
struct PropertyStep {
  bool set;
  int id;
  const char* text;      // the text set, or the default text handed to get
  const char* expected;  // get: the text; set: "1" or "0"
};

class ItemWindowTest : public LoaderTest {
 protected:
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  ItemWindowTest() : frame_(new wxFrame(nullptr, wxID_ANY, "items", wxPoint(40, 30), wxSize(900, 700))) {
    frame_->Show();
  }
  ~ItemWindowTest() override { delete frame_; }

  // Builds the objects inside the panel "ROOT" of a new resource file, shows it and returns it.
  wxWindow* Make(const std::string& inner, const std::string& extraObjects = std::string()) {
    file_ = WriteResource("items" + std::to_string(++files_) + ".xrc",
                          "<object class=\"wxPanel\" name=\"ROOT\">" + inner + "</object>" + extraObjects);
    root_ = gui::CreateControlFromResource(frame_, file_, "ROOT", &form_);
    if (root_) root_->Show();
    return root_;
  }
  gui::GuiItem* Item(const wxString& name) const {
    std::vector<gui::GuiItem*> items;
    if (gui::GuiItem* root = gui::GetResourceItem(file_, "ROOT")) root->CollectItems(items);
    for (gui::GuiItem* item : items) {
      if (item->GetName() == name) return item;
    }
    return nullptr;
  }
  // The window made for the item of that name, found by the item's id.
  template <class T = wxWindow>
  T* Window(const wxString& name) const {
    gui::GuiItem* item = Item(name);
    return item && root_ ? dynamic_cast<T*>(wxWindow::FindWindowById(item->GetId(), root_)) : nullptr;
  }

  // Runs the steps on the named object's item and window; without a window every set answers
  // false and every get the empty text.
  void Run(const char* name, std::initializer_list<PropertyStep> steps) {
    SCOPED_TRACE(name);
    gui::GuiItem* item = Item(name);
    wxWindow* window = Window(name);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(window, nullptr);
    for (const PropertyStep& step : steps) {
      SCOPED_TRACE(testing::Message() << (step.set ? "set " : "get ") << step.id << " " << step.text);
      if (step.set) {
        EXPECT_EQ(item->SetProperty(window, step.id, step.text) ? "1" : "0", std::string(step.expected));
        EXPECT_FALSE(item->SetProperty(nullptr, step.id, step.text)) << "no window, nothing set";
      } else {
        EXPECT_EQ(item->GetProperty(window, step.id, step.text), step.expected);
        EXPECT_EQ(item->GetProperty(nullptr, step.id, step.text), "");
      }
    }
  }

  TestImages images_{dir_};
  wxFrame* frame_;
  wxWindow* root_ = nullptr;
  wxString file_;
  CustomControlForm form_;
  int files_ = 0;
};

// An object inside a sizer item of a vertical box sizer.
inline std::string InCell(const std::string& object, const std::string& flag = std::string()) {
  return "<object class=\"sizeritem\">" + (flag.empty() ? std::string() : "<flag>" + flag + "</flag>") + object +
         "</object>";
}
inline std::string InBox(const std::string& cells, const std::string& orient = "wxVERTICAL") {
  return "<object class=\"wxBoxSizer\"><orient>" + orient + "</orient>" + cells + "</object>";
}
