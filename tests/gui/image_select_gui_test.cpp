// The image picker: the scrolled view of its image, loads from bytes, from a chosen file and from a
// dropped one, and the read-only picker that does neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>

#include "canvas.h"
#include "gui/controls/file_dialog.h"
#include "gui/controls/image_select.h"
#include "test_support.h"

namespace {

// Each pixel tells its place: red the column, green the row.
wxImage Gradient(int w, int h) {
  // Each colour channel is one byte, so a place can be read back only for images up to 256 pixels
  // each way. The largest one used here is 120 by 80. Blue is 200 throughout, so pixel (15, 7)
  // reads 15,7,200.
  wxImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.SetRGB(x, y, x, y, 200);
  }
  return image;
}

// Saving needs a registered handler for the type, so callers encode while the handlers are there.
// A failed save is reported by the EXPECT but does not stop the test, and the bytes written so far
// are returned.
std::string Encoded(const wxImage& image, wxBitmapType type) {
  wxMemoryOutputStream out;
  EXPECT_TRUE(image.SaveFile(out, type));
  // CopyTo writes into storage that must already exist, so the string gets its full size first.
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// Warnings and errors logged while it is the active log target: each would become a late error box
// in the program.
class LoggedProblems : public wxLog {
 public:
  // SetActiveTarget hands back the target it replaces, which is kept here to be restored at the
  // end. Nested instances have to end in reverse order, or a dead one would become active again.
  LoggedProblems() : previous_(wxLog::SetActiveTarget(this)) {}
  ~LoggedProblems() override { wxLog::SetActiveTarget(previous_); }
  std::vector<std::string> messages;

 protected:
  // Overriding the record step itself keeps what is logged in the vector, so nothing is shown
  // while a test runs.
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    // In wxWidgets a more severe level has a lower number, so this keeps fatal errors, errors and
    // warnings and drops messages, info and debug output.
    if (level <= wxLOG_Warning) messages.push_back(message.utf8_string());
  }

 private:
  wxLog* previous_;
};

// Reaches the picker's image and paints it into memory.
class Picker : public gui::ImageSelect {
 public:
  using ImageSelect::ImageSelect;
  bool HasImage() const { return bitmap_.IsOk(); }
  wxSize ImageSize() const { return bitmap_.GetSize(); }
  // The view as it paints over its client area.
  wxImage Painted() {
    // The canvas is as large as the client area, so its coordinates are those of the view, not of
    // the image. With the view scrolled to (15, 7), canvas pixel (0, 0) shows image pixel (15, 7).
    const wxSize area = GetClientSize();
    Canvas canvas(area.x, area.y);
    Draw(canvas.dc(), area);
    return canvas.Image();
  }
  wxSize ScrollUnits() const {
    // Starting from -1 keeps values that were not filled in apart from a rate of 0, which is what
    // a cleared view must report.
    int x = -1, y = -1;
    GetScrollPixelsPerUnit(&x, &y);
    return wxSize(x, y);
  }
  // Counted in scroll units, which equal pixels as long as the picker scrolls one pixel per unit.
  wxPoint ViewStart() const { return GetViewStart(); }
};

// Gives the pixel as text in the form "red,green,blue", so that a failed comparison shows both
// colours.
std::string At(const wxImage& image, int x, int y) {
  return Rgb(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
}

// Answers the file dialog with a path (empty: Cancel) and keeps what it was asked with.
class DialogAnswer {
 public:
  // The callback holds this object's address, so the object must stay where it is until its
  // destructor takes the callback away. The path is copied into the callback and may be a
  // temporary.
  explicit DialogAnswer(const wxString& path) {
    gui::SetFileDialogAnswer([this, path](const VslFileDialog& dialog) {
      ++calls;
      message = dialog.GetMessage();
      name = dialog.GetName();
      wildcard = dialog.GetWildcard();
      style = dialog.GetWindowStyle();
      return path;
    });
  }
  // Clears whatever answer is set, not just its own. Two instances therefore must not overlap: an
  // earlier one that ends later would take away the answer of the newer one.
  ~DialogAnswer() { gui::SetFileDialogAnswer(nullptr); }
  int calls = 0;
  wxString message, name, wildcard;
  long style = 0;
};

class ImageSelectTest : public ::testing::Test {
 protected:
  // Encoded saves PNG and JPEG, and both need their handlers before the first fixture is built. A
  // test that removes the handlers has to put them back, since this runs once for the whole suite.
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  // The frame owns the panel and, through it, every picker made by MakePicker. Deleting the frame
  // in the destructor frees them all, so tests never delete a picker.
  ImageSelectTest() : frame_(new wxFrame(nullptr, wxID_ANY, "images", wxPoint(40, 30), wxSize(400, 300))) {
    panel_ = new wxPanel(frame_, wxID_ANY);
    frame_->Show();
    png_ = wxString(dir_.Write("wide.png", Encoded(Gradient(120, 80), wxBITMAP_TYPE_PNG)).wstring());
    // The name ends in .png although the content is plain text, so a load must fail on the content
    // and not on the extension.
    text_ = wxString(dir_.Write("notes.png", "not an image at all").wstring());
    // Empties the record of shown dialogs, so that a later check for none speaks for this test
    // alone.
    testsupport::TakeShownDialogs();
  }
  ~ImageSelectTest() override { delete frame_; }

  Picker* MakePicker(bool editable) {
    return new Picker(panel_, wxID_ANY, wxPoint(0, 0), wxSize(64, 48), nullptr, editable);
  }
  // True when the double click was passed on.
  static bool DoubleClick(wxWindow* window) {
    // The event is sent by hand and handled before ProcessEvent returns, so no real mouse or event
    // loop is needed. Its skip flag starts off, so a true result means that a handler ran and
    // called Skip.
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    event.SetPosition(wxPoint(5, 5));
    event.SetEventObject(window);
    // Going through GetEventHandler starts at the top of the window's handler chain, so handlers
    // pushed onto the window run as they do for a real click.
    window->GetEventHandler()->ProcessEvent(event);
    return event.GetSkipped();
  }
  // Checks each thing an image leaves behind: the bitmap, the scroll rate, the scroll position,
  // the virtual size and the painted pixels. It proves something only if the picker showed an
  // image before, so callers set one first.
  static void ExpectCleared(Picker* picker) {
    EXPECT_FALSE(picker->HasImage());
    EXPECT_EQ(picker->ScrollUnits(), wxSize(0, 0));
    EXPECT_EQ(picker->ViewStart(), wxPoint(0, 0));
    // The virtual size is never less than the client area.
    EXPECT_EQ(picker->GetVirtualSize(), picker->GetClientSize());
    const wxImage painted = picker->Painted();
    const std::string background = Rgb(picker->GetBackgroundColour());
    // The top left would show an image of any size that is still drawn, and the bottom right one
    // that still fills the view.
    EXPECT_EQ(At(painted, 0, 0), background);
    EXPECT_EQ(At(painted, painted.GetWidth() - 1, painted.GetHeight() - 1), background);
  }

  testsupport::TempDir dir_;
  wxFrame* frame_;
  wxPanel* panel_;
  wxString png_, text_;
};

TEST_F(ImageSelectTest, AScrollingViewThatNeverTakesTheFocus) {
  Picker* picker = MakePicker(true);
  EXPECT_EQ(picker->GetName(), "panel");
  // The style constants do not all have the same type, and the braced list needs one, hence the
  // casts to long.
  for (long flag : {long(wxHSCROLL), long(wxVSCROLL), long(wxBORDER_SUNKEN), long(wxWANTS_CHARS)}) {
    EXPECT_TRUE(picker->HasFlag(flag)) << flag;
  }
  EXPECT_EQ(picker->GetSize(), wxSize(64, 48));
  // Without a given size the picker asks for 20 by 20. The panel owns this second picker too.
  EXPECT_EQ((new Picker(panel_, wxID_ANY))->GetBestSize(), wxSize(20, 20));
  EXPECT_FALSE(picker->AcceptsFocus());
  EXPECT_FALSE(picker->AcceptsFocusFromKeyboard());
  EXPECT_FALSE(picker->HasImage());
  // Enable returns true only when the state changes, so the second call with false has to return
  // false.
  EXPECT_TRUE(picker->Enable(false));
  EXPECT_FALSE(picker->IsEnabled());
  EXPECT_FALSE(picker->Enable(false));
}

TEST_F(ImageSelectTest, TheViewScrollsOnePixelPerUnitOverTheImage) {
  Picker* picker = MakePicker(false);
  picker->SetImage(Gradient(120, 80));
  // Measured with the scrollbars shown.
  const wxSize client = picker->GetClientSize();
  // The rest of the test needs an image larger than the view both ways. The picker is 64 by 48, so
  // there are at least 56 columns and 32 rows to scroll, and a move to (15, 7) is not cut short.
  ASSERT_LT(client.x, 120);
  ASSERT_LT(client.y, 80);
  EXPECT_TRUE(picker->HasImage());
  EXPECT_EQ(picker->GetVirtualSize(), wxSize(120, 80));
  EXPECT_EQ(picker->ScrollUnits(), wxSize(1, 1));
  EXPECT_EQ(picker->ViewStart(), wxPoint(0, 0));
  EXPECT_EQ(At(picker->Painted(), 0, 0), "0,0,200");
  // A real paint, which must not assert.
  picker->Refresh();
  // Refresh just marks the window as dirty; Update handles the paint at once, inside this test.
  picker->Update();

  picker->Scroll(15, 7);
  EXPECT_EQ(picker->ViewStart(), wxPoint(15, 7));
  const wxImage scrolled = picker->Painted();
  EXPECT_EQ(At(scrolled, 0, 0), "15,7,200");
  // The last visible pixel lies the client size less one beyond the view start. A client area of
  // 46 by 30, for example, would end at image pixel (60, 36).
  EXPECT_EQ(At(scrolled, client.x - 1, client.y - 1), Rgb(wxColour(15 + client.x - 1, 7 + client.y - 1, 200)));

  // A new image starts at the top left again.
  picker->SetImage(Gradient(100, 90));
  // This image is narrower but taller than the one before, so a size left over from either
  // direction would show.
  EXPECT_EQ(picker->GetVirtualSize(), wxSize(100, 90));
  EXPECT_EQ(picker->ViewStart(), wxPoint(0, 0));
}

TEST_F(ImageSelectTest, TheBackgroundShowsWhereTheImageDoesNotReach) {
  Picker* picker = MakePicker(false);
  picker->SetImage(Gradient(10, 6));
  const wxImage painted = picker->Painted();
  const std::string background = Rgb(picker->GetBackgroundColour());
  // The image is 10 by 6, so (9, 5) is its last pixel, (10, 0) the first one to its right and (0,
  // 6) the first one below it.
  EXPECT_EQ(At(painted, 9, 5), "9,5,200");
  EXPECT_EQ(At(painted, 10, 0), background);
  EXPECT_EQ(At(painted, 0, 6), background);
  EXPECT_EQ(At(painted, painted.GetWidth() - 1, painted.GetHeight() - 1), background);
}

TEST_F(ImageSelectTest, AnInvalidImageClearsTheView) {
  Picker* picker = MakePicker(false);
  picker->SetImage(Gradient(120, 80));
  // Scrolled away from the origin first, so that clearing has a position to reset.
  picker->Scroll(20, 10);
  picker->SetImage(wxImage());
  ExpectCleared(picker);
}

TEST_F(ImageSelectTest, ImageDataIsReadAsJpegQuietly) {
  const std::string jpeg = Encoded(Gradient(30, 20), wxBITMAP_TYPE_JPEG);
  // The same picture in another format: the PNG bytes are valid, and a JPEG handler is there, but
  // they must not be decoded by looking at their type.
  const std::string png = Encoded(Gradient(30, 20), wxBITMAP_TYPE_PNG);
  struct Case {
    const char* what;
    std::string bytes;
    // Kept apart from the size of the bytes, so that real JPEG data can be passed with a length of
    // 0 or cut off after 40 bytes.
    size_t length;
    // The return value tells whether there was any data to try, not whether it could be decoded:
    // it is false for length 0 alone.
    bool answer;
    bool shown;
  } const cases[] = {
      {"no bytes", jpeg, 0, false, false},
      {"JPEG", jpeg, jpeg.size(), true, true},
      {"garbage", "garbage bytes", 13, true, false},
      {"cut-off JPEG", jpeg, 40, true, false},
      {"PNG", png, png.size(), true, false},
  };
  Picker* picker = MakePicker(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with an image shown, so a failed load must clear it rather than leave it.
    // That holds for the case without bytes too, although its answer is false.
    picker->SetImage(Gradient(120, 80));
    LoggedProblems logged;
    EXPECT_EQ(picker->SetImageData(c.bytes.data(), c.length), c.answer);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(logged.messages.empty()) << logged.messages.front();
    if (c.shown) {
      EXPECT_EQ(picker->ImageSize(), wxSize(30, 20));
      EXPECT_EQ(picker->ScrollUnits(), wxSize(1, 1));
    } else {
      ExpectCleared(picker);
    }
  }
}

// No image handlers at all while it lives; the toolkit's standard ones and all others come back at
// its end.
class NoImageHandlers {
 public:
  // Removes the built-in handlers as well, which wxInitAllImageHandlers alone would not all bring
  // back.
  NoImageHandlers() { wxImage::CleanUpHandlers(); }
  ~NoImageHandlers() {
    // Loads made in the meantime may have registered handlers again, and wxWidgets logs a handler
    // that is added twice.
    wxLogNull quiet;
    wxImage::InitStandardHandlers();
    wxInitAllImageHandlers();
  }
  // A load registers the handlers again, so each further way of loading needs them removed once
  // more to be tested by itself.
  void Again() { wxImage::CleanUpHandlers(); }
};

TEST_F(ImageSelectTest, TheHandlersAreThereBeforeTheFirstLoad) {
  // Encoded before the handlers go, as saving needs one.
  const std::string jpeg = Encoded(Gradient(30, 20), wxBITMAP_TYPE_JPEG);
  Picker* picker = MakePicker(true);
  NoImageHandlers none;
  EXPECT_TRUE(picker->SetImageData(jpeg.data(), jpeg.size()));
  EXPECT_EQ(picker->ImageSize(), wxSize(30, 20));

  none.Again();
  // The cast also checks that the picker has its own kind of drop target. The files are then
  // handed to it directly, without a drag.
  auto* target = dynamic_cast<gui::ImageDropTarget*>(picker->GetDropTarget());
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->OnDropFiles(0, 0, wxArrayString(1, &png_)));
  EXPECT_EQ(picker->ImageSize(), wxSize(120, 80));

  // The dialog offers the extensions of every handler.
  none.Again();
  DialogAnswer cancelled("");
  // The wildcard is built from the registered handlers, so they have to be back before the dialog
  // is made. Cancel keeps this a test of the dialog's contents alone.
  picker->ChooseImageFile();
  EXPECT_EQ(cancelled.calls, 1);
  for (const char* extension : {"*.png", "*.jpg", "*.gif", "*.tif"}) {
    EXPECT_NE(cancelled.wildcard.Find(extension), wxNOT_FOUND) << extension;
  }
}

TEST_F(ImageSelectTest, OneDroppedFileIsTakenWhateverItHolds) {
  Picker* picker = MakePicker(true);
  auto* target = dynamic_cast<gui::ImageDropTarget*>(picker->GetDropTarget());
  ASSERT_NE(target, nullptr);
  // Only the path is made; no file is ever written there.
  const wxString missing = wxString((dir_.path() / "missing.png").wstring());
  struct Case {
    const char* what;
    std::vector<wxString> files;
    // Depends on the number of files alone: exactly one is accepted, even if it cannot be read,
    // and none or two are refused.
    bool accepted;
    wxSize image;  // (0, 0): cleared; (-1, -1): the earlier one kept
  } const cases[] = {
      {"an image", {png_}, true, wxSize(120, 80)},
      {"two images", {png_, png_}, false, wxSize(-1, -1)},
      {"nothing", {}, false, wxSize(-1, -1)},
      {"no image", {text_}, true, wxSize(0, 0)},
      {"a missing file", {missing}, true, wxSize(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At 50 by 40 this differs from the 120 by 80 file, so an image that was kept can be told from
    // one that was loaded.
    picker->SetImage(Gradient(50, 40));
    wxArrayString files;
    for (const wxString& file : c.files) files.Add(file);
    LoggedProblems logged;
    EXPECT_EQ(target->OnDropFiles(3, 4, files), c.accepted);
    EXPECT_TRUE(logged.messages.empty()) << logged.messages.front();
    if (c.image == wxSize(0, 0)) {
      ExpectCleared(picker);
    } else {
      EXPECT_EQ(picker->ImageSize(), c.image == wxSize(-1, -1) ? wxSize(50, 40) : c.image);
    }
  }
  // A file that cannot be loaded brings up no message box either, just as nothing was logged.
  EXPECT_TRUE(testsupport::TakeShownDialogs().empty());
}

TEST_F(ImageSelectTest, ADoubleClickAsksForAnImageFile) {
  Picker* picker = MakePicker(true);
  picker->SetImage(Gradient(50, 40));
  {
    // The block ends this answer before the next one is set, since its destructor clears whichever
    // answer is in place.
    DialogAnswer chosen(png_);
    EXPECT_TRUE(DoubleClick(picker));
    EXPECT_EQ(chosen.calls, 1);
    EXPECT_EQ(chosen.message, "Select an image");
    EXPECT_EQ(chosen.name, "filedlg");
    EXPECT_EQ(chosen.wildcard, wxImage::GetImageExtWildcard());
    EXPECT_TRUE(chosen.style & wxFD_OPEN);
    EXPECT_EQ(picker->ImageSize(), wxSize(120, 80));
  }
  {
    DialogAnswer cancelled("");
    // The click is passed on after Cancel too, and the image chosen before stays.
    EXPECT_TRUE(DoubleClick(picker));
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_EQ(picker->ImageSize(), wxSize(120, 80));
  }
  // Unlike Cancel, choosing a file that holds no image clears the picker.
  DialogAnswer notAnImage(text_);
  LoggedProblems logged;
  EXPECT_TRUE(DoubleClick(picker));
  EXPECT_EQ(notAnImage.calls, 1);
  EXPECT_TRUE(logged.messages.empty()) << logged.messages.front();
  ExpectCleared(picker);
}

TEST_F(ImageSelectTest, AReadOnlyPickerIgnoresDoubleClicksAndTakesNoDrops) {
  Picker* picker = MakePicker(false);
  picker->SetImage(Gradient(50, 40));
  EXPECT_EQ(picker->GetDropTarget(), nullptr);
  DialogAnswer chosen(png_);
  // Passed on as in an editable picker, but the count of 0 shows that no dialog was asked for.
  EXPECT_TRUE(DoubleClick(picker));
  EXPECT_EQ(chosen.calls, 0);
  EXPECT_EQ(picker->ImageSize(), wxSize(50, 40));
}

}  // namespace
