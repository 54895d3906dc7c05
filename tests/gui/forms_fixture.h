// Forms over test items that make plain wx windows of chosen kinds, and a form that records
// which of its operations ran.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>

#include "gui/controls/notebook.h"
#include "gui/forms/form.h"
#include "loader_fixture.h"

// What the recording form did, kept apart from the form, which deletes itself.
struct FormLog {
  // Holds one text per operation in call order, such as "Click ok" or "ReadOnly 1"; Take reads and
  // clears it.
  std::vector<std::string> calls;
  // Left, right and double clicks share this list; the texts in calls tell them apart.
  std::vector<gui::ClickEvent> clicks;
  // Filled by both OnValidateChange and OnChanged, in call order.
  std::vector<gui::UpdateEvent> updates;
  std::vector<gui::OtherEvent> others;
  // Filled by OnFocus only, not by OnFocusLost.
  std::vector<wxWindow*> focusOthers;
  // Counts destroyed forms, which can't be asked once they are gone.
  int deleted = 0;
  // Answers of the form's operations.
  std::function<bool(gui::Form&)> init;
  // Each flag but stopClicks is the return value of one operation. It is read at the call, so a
  // test may change it while the form is alive.
  bool close = true;
  bool queryClose = true;
  bool validate = true;
  bool other = true;
  bool erase = true;
  bool stopClicks = false;
  std::function<void(gui::Form&)> onClose;
  std::function<void(gui::Form&)> onBusy;
  // Runs after an other event is recorded.
  std::function<void(const gui::OtherEvent&)> onOther;

  // Joins the calls with "|", for example "Init|Click ok", and empties the list, so that the next
  // Take shows just what ran in between.
  std::string Take() {
    std::string joined;
    for (const auto& call : calls) joined += (joined.empty() ? "" : "|") + call;
    calls.clear();
    return joined;
  }
};

// Records each operation in the FormLog and takes most answers from it. The log must outlive the
// form, whose destructor still writes to it.
class RecordingForm : public gui::Form {
 public:
  RecordingForm(wxWindow* parent, const wxString& file, const wxString& object, FormLog* log)
      : Form(parent, file, object), log_(log) {}
  ~RecordingForm() override { ++log_->deleted; }

  bool OnInitForm() override {
    Add("Init");
    // Without a hook the operation succeeds. The call is recorded first, so anything the hook
    // triggers comes after "Init".
    return log_->init ? log_->init(*this) : true;
  }
  bool OnClose() override {
    Add("Close");
    // The hook runs before the answer is read, so it can still change log_->close.
    if (log_->onClose) log_->onClose(*this);
    return log_->close;
  }
  bool OnQueryClose() override {
    Add("QueryClose");
    return log_->queryClose;
  }
  void OnClick(gui::ClickEvent& event) override {
    Add("Click " + event.name);
    // Copies the event before stop is set, so the log holds it as it arrived.
    log_->clicks.push_back(event);
    event.stop = log_->stopClicks;
  }
  void OnRightClick(gui::ClickEvent& event) override {
    Add("RightClick " + event.name);
    log_->clicks.push_back(event);
  }
  void OnDoubleClick(gui::ClickEvent& event) override {
    Add("DoubleClick " + event.name);
    log_->clicks.push_back(event);
  }
  void OnFocus(gui::FocusEvent& event) override {
    Add("Focus " + event.name);
    log_->focusOthers.push_back(event.other);
  }
  void OnFocusLost(gui::FocusEvent& event) override { Add("FocusLost " + event.name); }
  void OnTextChanged(const wxString& name) override { Add("Text " + name); }
  bool OnChanged(gui::UpdateEvent& event) override {
    Add("Changed " + event.name);
    log_->updates.push_back(event);
    return true;
  }
  bool OnValidateChange(gui::UpdateEvent& event) override {
    Add("Validate " + event.name);
    log_->updates.push_back(event);
    return log_->validate;
  }
  bool OnOtherEvent(gui::OtherEvent& event) override {
    Add("Other " + event.name);
    log_->others.push_back(event);
    if (log_->onOther) log_->onOther(event);
    return log_->other;
  }
  bool OnEraseBackground(wxDC* dc) override {
    // Tells a call with a device context from one with null.
    Add(dc ? "Erase dc" : "Erase");
    return log_->erase;
  }
  void OnSize(wxSizeEvent&) override { Add("Size"); }
  bool OnNavigationKey(wxNavigationKeyEvent&) override {
    Add("Navigation");
    return true;
  }
  void OnDataNotify(wxEvent&) override { Add("DataNotify"); }
  void OnBusyCommand() override {
    // Notes whether the window is frozen at the moment of the call, as this can't be seen
    // afterwards.
    Add(GetWindow()->IsFrozen() ? "Busy frozen" : "Busy");
    if (log_->onBusy) log_->onBusy(*this);
  }
  void OnPanelCommand() override { Add("Panel"); }
  void OnFormActivated() override { Add("Activated"); }
  void OnFormDeactivated() override { Add("Deactivated"); }
  void OnReadOnlyChanged(bool flag) override { Add(flag ? "ReadOnly 1" : "ReadOnly 0"); }

 private:
  void Add(const wxString& call) { log_->calls.push_back(call.ToStdString()); }
  FormLog* log_;
};

// A control whose window is a plain wx window picked by its kind; a notebook makes a page of
// each child and the child's children inside it.
class TestControlItem : public gui::GuiControl {
 public:
  TestControlItem(int kind, const wxString& name, gui::GuiItem* parent) : GuiControl(kind, name, parent) {}

  wxObject* CreateWindow(wxWindow* parent, wxSizer*, wxObject*, gui::OwningForm* form,
                         gui::CustomControlFactory factory) override {
    // The window comes before its children because it becomes their parent. The children get no
    // sizer.
    wxWindow* window = Make(parent);
    ApplyCommonSettings(window);
    for (gui::GuiItem* child : GetChildren()) {
      wxObject* made = child->CreateWindow(window, nullptr, nullptr, form, factory);
      auto* book = dynamic_cast<wxNotebook*>(window);
      auto* page = dynamic_cast<wxWindow*>(made);
      // A page takes its title from the child's name, not its label.
      if (book && page) book->AddPage(page, child->GetName());
    }
    return window;
  }

  bool SetProperty(wxWindow* window, int id, const wxString& text) override {
    // Without a window nothing is set, not even the read-only flag, which lives in the item.
    if (!window) return false;
    if (id == gui::kPropReadOnly) {
      readOnly = text == "1";
      return true;
    }
    if (id != gui::kPropValue) return GuiControl::SetProperty(window, id, text);
    if (auto* entry = dynamic_cast<wxTextCtrl*>(window)) {
      // ChangeValue sends no text event, so a value set by the form doesn't come back as a user's
      // edit.
      entry->ChangeValue(text);
    } else if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
      // Only "1" ticks the box; any other text clears it.
      check->SetValue(text == "1");
    } else {
      // Toggle and radio buttons land here too: their value is the label, not the pressed state.
      window->SetLabel(text);
    }
    return true;
  }

  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override {
    if (!window || id != gui::kPropValue) return GuiControl::GetProperty(window, id, defaultText);
    if (auto* entry = dynamic_cast<wxTextCtrl*>(window)) return entry->GetValue();
    if (auto* check = dynamic_cast<wxCheckBox*>(window)) return check->GetValue() ? "1" : "0";
    return window->GetLabel();
  }

  bool readOnly = false;

 private:
  // Kinds without a case become a plain panel, and rich text is an ordinary text control.
  wxWindow* Make(wxWindow* parent) {
    const int id = GetId();
    switch (GetKind()) {
      case gui::kKindTextBox:
      case gui::kKindRichText:
        return new wxTextCtrl(parent, id, GetValue());
      case gui::kKindStaticText:
        return new wxStaticText(parent, id, GetLabel());
      case gui::kKindCheckBox:
        return new wxCheckBox(parent, id, GetLabel());
      case gui::kKindRadioButton:
        return new wxRadioButton(parent, id, GetLabel());
      case gui::kKindToggleButton:
        return new wxToggleButton(parent, id, GetLabel());
      case gui::kKindButton:
        return new wxButton(parent, id, GetLabel());
      case gui::kKindTreeCtrl:
        return new wxTreeCtrl(parent, id);
      case gui::kKindNotebook:
        return new gui::Notebook(parent, id);
      default:
        return new wxPanel(parent, id);
    }
  }
};

// The form's root: a dialog (also standing in for a wizard) or a panel.
class TestRootItem : public gui::GuiContainer {
 public:
  TestRootItem(int kind, const wxString& name, int* made) : GuiContainer(kind, name, nullptr), made_(made) {}

  wxObject* CreateWindow(wxWindow* parent, wxSizer*, wxObject*, gui::OwningForm* form,
                         gui::CustomControlFactory factory) override {
    // Counts window creations, not items, so a test can tell how often the root was really built.
    ++*made_;
    wxWindow* window = nullptr;
    if (GetKind() == gui::kKindPanel) {
      window = new wxPanel(parent, GetId());
    } else {
      window = new wxDialog(parent, GetId(), GetTitle());
    }
    window->SetName(GetName());
    CreateChildWindows(window, nullptr, form, factory);
    return window;
  }

  wxString GetProperty(wxWindow* window, int id, const wxString& defaultText) override {
    if (window && id == gui::kPropValue) return window->GetLabel();
    return GuiContainer::GetProperty(window, id, defaultText);
  }

 private:
  // Points to FormTest::made_, handed through the handler to each root item.
  int* made_;
};

class TestRootHandler : public gui::GuiContainerHandler {
 public:
  explicit TestRootHandler(int* made) : made_(made) {}
  void GetClassNames(wxArrayString& names) const override { names.push_back("TestRoot"); }
  gui::GuiItem* CreateItem(const wxString&, const wxString& name, gui::GuiItem*, const gui::PropertyMap& properties,
                           const gui::ChildNodes& children) override {
    // A root has no parent item, so that argument is ignored. Without a "kind" property it becomes
    // a dialog.
    auto* item = new TestRootItem(GetIntProperty(properties, "kind", gui::kKindDialog), name, made_);
    ReadCommon(item, properties);
    ReadChildren(item, children);
    return item;
  }

 private:
  int* made_;
};

class TestControlHandler : public gui::GuiControlHandler {
 public:
  void GetClassNames(wxArrayString& names) const override { names.push_back("TestCtrl"); }
  gui::GuiItem* CreateItem(const wxString&, const wxString& name, gui::GuiItem* parent,
                           const gui::PropertyMap& properties, const gui::ChildNodes& children) override {
    // Without a "kind" property the kind is kKindUnknown, which Make turns into a panel.
    auto* item = new TestControlItem(GetIntProperty(properties, "kind", gui::kKindUnknown), name, parent);
    ReadCommon(item, properties);
    ReadChildren(item, children);
    return item;
  }
};

// "<object class=\"TestCtrl\" name=\"NAME\"><kind>K</kind>extra</object>"
inline std::string Ctrl(const std::string& name, int kind, const std::string& extra = "") {
  // The parts are inserted as they are, so name and extra must already be valid XML. The extra
  // text goes inside the object, which lets a nested Ctrl become a child.
  return "<object class=\"TestCtrl\" name=\"" + name + "\"><kind>" + std::to_string(kind) + "</kind>" + extra +
         "</object>";
}
inline std::string Root(const std::string& name, int kind, const std::string& inner) {
  // The title is derived from the name: "main" gets "Title of main".
  return "<object class=\"TestRoot\" name=\"" + name + "\"><kind>" + std::to_string(kind) +
         "</kind><title>Title of " + name + "</title>" + inner + "</object>";
}

// Deletes the windows destroyed since the last idle pass.
inline void Flush() { wxTheApp->ProcessIdle(); }

// Yields to the window system until the condition holds or five seconds have gone.
inline bool YieldUntil(const std::function<bool()>& done) {
  // Uses the steady clock, so a change of the system time can't shorten or lengthen the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The condition is tested first, so one that already holds returns true without yielding.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // With true, a yield inside another yield returns quietly instead of raising an assertion.
    wxTheApp->Yield(true);
  }
  return true;
}

class FormTest : public LoaderTest {
 protected:
  FormTest() : frame_(new wxFrame(nullptr, wxID_ANY, "forms")) {
    gui::RegisterItemHandler(new TestRootHandler(&made_));
    gui::RegisterItemHandler(new TestControlHandler);
  }
  ~FormTest() override {
    // This runs in the destructor's body, while log_ still exists, so a form deleted along with
    // its window can still count itself.
    frame_->Destroy();
    // Dialogs destroyed by their forms go at the next idle pass.
    Flush();
  }

  // A recording form over an object of a resource file with the given objects.
  RecordingForm* MakeForm(const std::string& objects, const std::string& object, wxWindow* parent = nullptr) {
    // The number gives each call its own file, form1.xrc, form2.xrc and so on, so a test can hold
    // several forms.
    const wxString file = WriteResource("form" + std::to_string(++files_) + ".xrc", objects);
    return new RecordingForm(parent, file, wxString::FromUTF8(object), &log_);
  }
  // The control's window in the form.
  template <class T = wxWindow>
  T* Window(gui::Form* form, const char* name) {
    // Gives null both when no window has the name and when the window isn't a T.
    return dynamic_cast<T*>(form->FindWindowByName(name));
  }

  wxFrame* frame_;
  FormLog log_;
  int made_ = 0;
  int files_ = 0;
};
