// Flat buttons in a shown frame: best sizes, mouse and key sequences with the events they post,
// the focus they give back, and their faces painted into memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "control_fixture.h"
#include "gui/controls/flat_button.h"
#include "gui/draw/owner_draw.h"

namespace {

using namespace gui;

// Feeds mouse and key events to flat buttons and checks their state bits, the mouse capture, the
// focus and the command events they post. The fixture puts the button between two text fields, so
// that a focus move in either direction has a known target, and records the posted events as text.
// Play sends the mouse steps, and Events delivers what is pending, returns the record and clears
// it. The painting tests call Paint on a memory canvas of the button's size and compare single
// pixels or count a colour.
wxBitmap Solid(const wxColour& colour, int w, int h) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}

class FlatButtonTest : public ::testing::Test {
 protected:
  FlatButtonTest() : frame_(new wxFrame(nullptr, wxID_ANY, "flat", wxPoint(40, 40), wxSize(400, 300))) {
    panel_ = new wxPanel(frame_);
    sizer_ = new wxBoxSizer(wxVERTICAL);
    panel_->SetSizer(sizer_);
    other_ = Add(new wxTextCtrl(panel_, wxID_ANY, "other"));
    frame_->Show();
  }
  ~FlatButtonTest() override {
    // The buttons' handlers write to events_, so Flush deletes the windows here, while the members
    // still exist.
    frame_->Destroy();
    Flush();
  }
  template <class T>
  T* Add(T* window) {
    sizer_->Add(window, 0, wxALL, 2);
    panel_->Layout();
    return watch_.Watch(window);
  }
  // A button between `other_` and a neighbour after it; its events are recorded.
  template <class T = FlatButton, class... Args>
  T* Button(Args&&... args) {
    // The arguments follow the parent into the constructor of T, so each button class can be made
    // with its own signature. next_ names the neighbour of the latest button.
    auto* button = Add(new T(panel_, std::forward<Args>(args)...));
    next_ = Add(new wxTextCtrl(panel_, wxID_ANY, "next"));
    // Fixes the size so that Play's inside point (5, 5) lies on the button and its outside point
    // (200, 5) doesn't, whatever the label.
    button->SetSize(60, 26);
    // The extra long holds the modifiers at the release: 0 for none, 4 for Ctrl, 8 for Shift and
    // 12 for both.
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { events_ << "B" << e.GetExtraLong() << " "; });
    button->Bind(wxEVT_COMMAND_RIGHT_CLICK, [this](wxCommandEvent& e) { events_ << "R" << e.GetExtraLong() << " "; });
    return button;
  }
  std::string Events() {
    // The button posts its events instead of sending them, so they reach the recorders only when
    // pending events are processed. Reading also clears the log, which keeps one case's events out
    // of the next.
    wxTheApp->ProcessPendingEvents();
    std::string text = events_.str();
    events_.str(std::string());
    return text;
  }
  // Plays a sequence of mouse steps on the button.
  void Play(wxWindow* button, const std::string& steps) {
    std::istringstream in(steps);
    std::string step;
    const wxPoint inside(5, 5), outside(200, 5);
    while (in >> step) {
      // Modifiers go with the release alone, so steps such as "down ctrlup" show that they are
      // read then and not at the press.
      if (step == "enter") SendMouse(button, wxEVT_ENTER_WINDOW, inside);
      else if (step == "leave") SendMouse(button, wxEVT_LEAVE_WINDOW, outside);
      else if (step == "down") SendMouse(button, wxEVT_LEFT_DOWN, inside);
      else if (step == "up") SendMouse(button, wxEVT_LEFT_UP, inside);
      else if (step == "upout") SendMouse(button, wxEVT_LEFT_UP, outside);
      else if (step == "ctrlup") SendMouse(button, wxEVT_LEFT_UP, inside, wxMOD_CONTROL);
      else if (step == "shiftup") SendMouse(button, wxEVT_LEFT_UP, inside, wxMOD_SHIFT);
      else if (step == "bothup") SendMouse(button, wxEVT_LEFT_UP, inside, wxMOD_CONTROL | wxMOD_SHIFT);
      else if (step == "dclick") SendMouse(button, wxEVT_LEFT_DCLICK, inside);
      else if (step == "rdown") SendMouse(button, wxEVT_RIGHT_DOWN, inside);
      else if (step == "rup") SendMouse(button, wxEVT_RIGHT_UP, inside);
      else if (step == "ctrlrup") SendMouse(button, wxEVT_RIGHT_UP, inside, wxMOD_CONTROL);
      else ADD_FAILURE() << "unknown step " << step;
    }
  }

  wxFrame* frame_;
  wxPanel* panel_;
  wxBoxSizer* sizer_;
  wxTextCtrl* other_;
  wxTextCtrl* next_ = nullptr;
  FocusWatch watch_;
  std::ostringstream events_;
};

TEST_F(FlatButtonTest, BestSizes) {
  wxClientDC dc(panel_);
  dc.SetFont(*wxNORMAL_FONT);
  const wxSize ab = dc.GetTextExtent("Ab");
  const wxSize longest = dc.GetTextExtent("longer");
  const wxSize last = dc.GetTextExtent("b");
  const wxBitmap image = Solid(*wxRED, 20, 10), tall = Solid(*wxRED, 20, 30);
  struct Case {
    const char* what;
    wxString label;
    wxBitmap image;
    wxSize size;
    wxSize best;
  };
  // An image adds 8 to its width and 4 to its height, with a least height of 23: 20 by 10 gives 28
  // by 23, and 20 by 30 gives 28 by 34. A label adds 16 and 10, and an image beside it adds its
  // width but not its height. Several lines take the widest width and the summed heights; -1
  // leaves a dimension to be measured.
  const Case cases[] = {
      {"nothing", "", wxNullBitmap, wxDefaultSize, wxSize(8, 23)},
      {"image", "", image, wxDefaultSize, wxSize(28, 23)},
      {"tall image", "", tall, wxDefaultSize, wxSize(28, 34)},
      {"label", "Ab", wxNullBitmap, wxDefaultSize, wxSize(ab.x + 16, ab.y + 10)},
      {"label and image", "Ab", tall, wxDefaultSize, wxSize(ab.x + 20 + 16, ab.y + 10)},
      {"line feeds", "longer\nb", wxNullBitmap, wxDefaultSize, wxSize(longest.x + 16, 2 * last.y + 10)},
      {"fixed width", "Ab", wxNullBitmap, wxSize(30, -1), wxSize(30, ab.y + 10)},
      {"fixed height", "", image, wxSize(-1, 40), wxSize(28, 40)},
  };
  for (const auto& c : cases) {
    FlatButton* button = c.image.IsOk() ? new FlatButton(panel_, wxID_ANY, ButtonBitmaps(c.image), c.label,
                                                         wxDefaultPosition, c.size)
                                        : new FlatButton(panel_, wxID_ANY, c.label, wxDefaultPosition, c.size);
    EXPECT_EQ(button->CalcBestSize(), c.best) << c.what;
    EXPECT_EQ(button->GetMinSize(), c.best) << c.what;
    button->Destroy();
  }
}

TEST_F(FlatButtonTest, MouseSequences) {
  struct Case {
    const char* what;
    long style;
    const char* steps;
    const char* events;
    bool focusOnButton;
  };
  // A press survives leaving and coming back, but counts only if released inside. While one mouse
  // button is held the other is ignored, and the second press of a double click starts nothing, so
  // its release posts no second event. Except with kFlatKeepFocus, the focus is on other_ at the
  // end.
  const Case cases[] = {
      {"click", 0, "enter down up", "B0 ", false},
      {"press, leave, release", 0, "enter down leave upout", "", false},
      {"leave and return", 0, "enter down leave enter up", "B0 ", false},
      {"double click", 0, "enter down up dclick up", "B0 ", false},
      {"Ctrl", 0, "enter down ctrlup", "B4 ", false},
      {"Shift", 0, "enter down shiftup", "B8 ", false},
      {"Ctrl and Shift", 0, "enter down bothup", "B12 ", false},
      {"right click", 0, "enter rdown ctrlrup", "R4 ", false},
      {"right ignored while left held", 0, "enter down rdown rup up", "B0 ", false},
      {"left ignored while right held", 0, "enter rdown down up rup", "R0 ", false},
      {"up without down", 0, "enter up rup", "", false},
      {"not focusable still clicks", kFlatNoFocus, "enter down up", "B0 ", false},
      {"keeps the focus", kFlatKeepFocus, "enter down up", "B0 ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FlatButton* button = Button(1001, "Go", wxDefaultPosition, wxDefaultSize, c.style);
    watch_.Focus(other_);
    Play(button, c.steps);
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(watch_.Focused(), c.focusOnButton ? static_cast<wxWindow*>(button) : other_);
    // Must hold after every sequence: a button that kept the capture would go on receiving all
    // mouse input.
    EXPECT_FALSE(button->HasCapture());
    EXPECT_EQ(button->GetState() & (kFlatLeftPressed | kFlatRightPressed | kFlatKeyPressed), 0u);
    // Both windows go before the next case, which creates a button with the same id.
    button->Destroy();
    next_->Destroy();
  }
}

TEST_F(FlatButtonTest, PressStateAndFocusBitsWhileHeld) {
  FlatButton* button = Button(1002, "Go");
  EXPECT_EQ(button->GetState(), unsigned(kFlatFocusable));
  watch_.Focus(other_);
  Play(button, "enter down");
  // The press takes the focus and the release gives it back, even when it happens outside the
  // button.
  EXPECT_EQ(button->GetState(), unsigned(kFlatFocusable | kFlatHover | kFlatLeftPressed | kFlatFocused));
  EXPECT_TRUE(button->HasCapture());
  Play(button, "leave");
  EXPECT_EQ(button->GetState() & kFlatHover, 0u);
  Play(button, "upout");
  EXPECT_EQ(watch_.Focused(), other_);
  EXPECT_EQ(button->GetState() & kFlatFocused, 0u);

  // kFlatNoFocus has no state bit of its own; it shows as the missing kFlatFocusable.
  FlatButton* fixed = Button(1003, "Go", wxDefaultPosition, wxDefaultSize, kFlatNoFocus | kFlatAlignLeft | kFlatKeepFocus);
  EXPECT_EQ(fixed->GetState(), unsigned(kFlatLeftAligned | kFlatKeepsFocus));
  EXPECT_FALSE(fixed->AcceptsFocus());
  EXPECT_TRUE(button->AcceptsFocus());
  button->Disable();
  EXPECT_FALSE(button->AcceptsFocus());
}

TEST_F(FlatButtonTest, KeysPostOnReleaseAndTabMoves) {
  FlatButton* button = Button(1004, "Go");
  watch_.Focus(button);
  EXPECT_NE(button->GetState() & kFlatFocused, 0u);
  for (int key : {WXK_SPACE, WXK_RETURN}) {
    EXPECT_TRUE(SendKey(button, wxEVT_KEY_DOWN, key));
    SendKey(button, wxEVT_KEY_DOWN, key);  // auto-repeat
    EXPECT_NE(button->GetState() & kFlatKeyPressed, 0u);
    // Nothing is posted while the key is down, so auto-repeat can't multiply the event.
    EXPECT_EQ(Events(), "");
    SendKey(button, wxEVT_KEY_UP, key);
    EXPECT_EQ(Events(), "B0 ") << key;
    SendKey(button, wxEVT_KEY_UP, key);
    EXPECT_EQ(Events(), "") << "a release without a press";
  }
  SendKey(button, wxEVT_KEY_DOWN, WXK_NUMPAD_ENTER);
  SendKey(button, wxEVT_KEY_UP, WXK_NUMPAD_ENTER);
  EXPECT_EQ(Events(), "") << "numpad Enter is passed on";

  // Other keys travel up to the parents.
  int seen = 0;
  panel_->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
    seen += e.GetKeyCode() == 'A';
    e.Skip();
  });
  SendKey(button, wxEVT_KEY_DOWN, 'A');
  EXPECT_EQ(seen, 1);

  // Tab acts on the key down. The focus is put back before Shift+Tab, as that step must start from
  // the button to reach other_.
  SendKey(button, wxEVT_KEY_DOWN, WXK_TAB);
  EXPECT_EQ(watch_.Focused(), next_);
  watch_.Focus(button);
  SendKey(button, wxEVT_KEY_DOWN, WXK_TAB, wxMOD_SHIFT);
  EXPECT_EQ(watch_.Focused(), other_);
  EXPECT_EQ(button->GetState() & kFlatFocused, 0u);
}

TEST_F(FlatButtonTest, RealKeyPresses) {
  FlatButton* button = Button(1008, "Go");
  RealKeys keys(frame_);
  const auto focused = [&] {
    Events();
    return watch_.TryFocus(button);
  };
  std::string posted;
  // Events empties its log, so the condition keeps the text in posted for the check that follows.
  EXPECT_TRUE(keys.Press(focused, [](wxUIActionSimulator& sim) { sim.Char(WXK_SPACE); },
                         [&] { return !(posted = Events()).empty(); }));
  EXPECT_EQ(posted, "B0 ");
  EXPECT_TRUE(keys.Press(focused, [](wxUIActionSimulator& sim) { sim.Char(WXK_TAB); },
                         [&] { return watch_.Focused() != button; }));
  // A Tab handled both by the button and by the normal window navigation would move past next_.
  EXPECT_EQ(watch_.Focused(), next_) << "the focus moves once";
}

// ---- Painting ------------------------------------------------------------------------------------

TEST_F(FlatButtonTest, FacesAndLabelColoursByState) {
  FlatButton* button = Button(1005, "WWWW");
  button->SetSize(80, 30);
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  struct Case {
    const char* what;
    const char* steps;
    bool disable;
    int flags;
    wxColour text;
  };
  // A held button whose pointer has left keeps the focus, and the focus alone gives it the hover
  // face.
  const Case cases[] = {
      {"normal", "", false, 0, *wxBLACK},
      {"hover", "enter", false, kButtonHover, *wxBLACK},
      {"held", "enter down", false, kButtonHover | kButtonPressed, *wxWHITE},
      {"held, pointer out: focused looks hot", "enter down leave", false, kButtonHover, *wxBLACK},
      {"disabled", "", true, kButtonDisabled, grey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    watch_.Focus(other_);
    Play(button, c.steps);
    watch_.Focused();
    button->Enable(!c.disable);
    Canvas canvas(80, 30);
    button->Paint(canvas.dc());
    EXPECT_EQ(Rgb(canvas.At(3, 3)), Rgb(FlatButtonFaceColour(c.flags)));
    EXPECT_GT(canvas.Count(c.text), 0);
    // Releasing outside ends a press without a click, and with nothing held it does nothing. The
    // next case thus starts from a button at rest.
    Play(button, "upout leave");
    Events();
  }
}

TEST_F(FlatButtonTest, ImageSetFaceAndNothingAtZeroSize) {
  // The images stand for normal, hover, disabled and pressed, in this order, as the cases below
  // show.
  const ButtonBitmaps set(Solid(*wxRED, 30, 20), Solid(*wxGREEN, 30, 20), Solid(*wxBLUE, 30, 20),
                          Solid(*wxYELLOW, 30, 20));
  FlatButton* button = Button(1006, set, "");
  button->SetSize(30, 20);
  const struct {
    const char* steps;
    bool disable;
    wxColour face;
  } cases[] = {{"", false, *wxRED}, {"enter", false, *wxGREEN}, {"enter down", false, *wxYELLOW},
               {"", true, *wxBLUE}};
  for (const auto& c : cases) {
    Play(button, c.steps);
    button->Enable(!c.disable);
    Canvas canvas(30, 20);
    button->Paint(canvas.dc());
    EXPECT_EQ(Rgb(canvas.At(15, 10)), Rgb(c.face)) << c.steps;
    Play(button, "upout leave");
    Events();
  }
  button->Enable();
  for (const wxSize& size : {wxSize(0, 20), wxSize(30, 0)}) {
    // Clears the minimum size, so that it can't keep the button from shrinking to zero.
    button->SetMinSize(wxSize(0, 0));
    button->SetSize(size);
    Canvas canvas(30, 20, *wxCYAN);
    button->Paint(canvas.dc());
    // All 600 pixels must keep the canvas colour, so nothing may be painted.
    EXPECT_EQ(canvas.Count(*wxCYAN), 30 * 20);
  }
}

TEST_F(FlatButtonTest, ToggleKeepsItsSizeAndLooksDownWhileDown) {
  auto* toggle = Button<FlatToggleButton>(1007, "Toggle", wxDefaultPosition, wxDefaultSize, 0, false);
  EXPECT_FALSE(toggle->AcceptsFocus()) << "a toggle is never focusable";
  const wxSize up = toggle->GetMinSize();
  wxFont bold = *wxNORMAL_FONT;
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  wxClientDC dc(panel_);
  dc.SetFont(bold);
  // The bold width is reserved even while the toggle is up and drawn in normal weight, so it
  // doesn't grow when it goes down.
  EXPECT_EQ(up.x, dc.GetTextExtent("Toggle").x + 16) << "measured bold";
  toggle->SetSize(up);
  toggle->SetValue(true);
  Canvas down(up.x, up.y);
  toggle->Paint(down.dc());
  EXPECT_EQ(Rgb(down.At(3, 3)), Rgb(FlatButtonFaceColour(kButtonHover | kButtonPressed))) << "pointer elsewhere";
  EXPECT_EQ(toggle->GetButtonFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(toggle->CalcBestSize(), up);
  Play(toggle, "enter down up");
  EXPECT_EQ(Events(), "B0 ");
  // A click only posts the event. The owner must call SetValue if the toggle is to change.
  EXPECT_TRUE(toggle->GetValue()) << "the owner decides";
  toggle->SetValue(false);
  Canvas released(up.x, up.y);
  toggle->Paint(released.dc());
  EXPECT_EQ(toggle->GetButtonFont().GetWeight(), wxFONTWEIGHT_NORMAL);
  // Play left the pointer on the toggle, hence the hover face.
  EXPECT_EQ(Rgb(released.At(3, 3)), Rgb(FlatButtonFaceColour(kButtonHover)));
}

TEST_F(FlatButtonTest, HeaderButtonRefusesTheFocus) {
  // No id is passed: the class supplies kId itself.
  auto* button = Button<FlatHeaderButton>(ButtonBitmaps(Solid(*wxRED, 14, 14)), wxPoint(0, 0), wxSize(14, 14));
  EXPECT_EQ(button->GetId(), FlatHeaderButton::kId);
  EXPECT_FALSE(button->AcceptsFocus());
  EXPECT_FALSE(button->AcceptsFocusFromKeyboard());
  EXPECT_TRUE(button->GetLabel().empty());
}

}  // namespace
