// A list scrolls both ways to its last row and its last column whenever it was made: before its
// window is shown, inside a window already shown, on a notebook page shown later and in a dialog.
// GTK realizes a list made inside a shown window while it is being made.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <numeric>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "comp/data_source_manual.h"
#include "gui/list/super_list.h"
#include "gui/list/super_list_box.h"

namespace {

// At 79 rows a list 300 pixels high would need rows under four pixels each to show them all, so
// the vertical range has to exceed the thumb. The count is also the expected end of the visible
// rows after scrolling down.
constexpr int kRows = 79;
constexpr int kColumnWidth = 300;  // three columns: 900 pixels in a list of 400

// Runs the event loop until the condition holds or ten seconds have passed. The condition is
// tested before the clock, so one that already holds returns true without yielding, and one met
// during the last yield still counts.
bool YieldUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // With true, a nested call returns quietly instead of asserting when a yield is already in
    // progress.
    wxTheApp->Yield(true);
  }
  return true;
}

gui::SuperList* MakeList(wxWindow* parent) {
  auto* list = new gui::SuperList(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), 0);
  auto* source = new util::DataSourceManual(std::vector<util::DataSourceField>{
      {L"id", util::VariantInt}, {L"name", util::VariantString}, {L"note", util::VariantString}});
  for (int row = 0; row < kRows; ++row) {
    source->AddRow({util::Variant(row + 1), util::Variant(L"name " + std::to_wstring(row)), util::Variant(L"note")});
  }
  list->SetDataSource(source, "id", true);
  std::vector<gui::SuperListColumn> columns;
  for (const wchar_t* name : {L"id", L"name", L"note"}) {
    columns.emplace_back(name, gui::SuperListField(source, name, 0, L"", 0, false, 0), 0, kColumnWidth);
  }
  list->SetColumns(columns);
  return list;
}

// Drags a scroll bar's thumb to the end of its range.
void ThumbToEnd(gui::SuperListBox* body, int orient) {
  // The thumb covers part of the range, so its highest position is the difference: a range of 79
  // with a thumb of 14 ends at 65.
  const int end = body->GetScrollRange(orient) - body->GetScrollThumb(orient);
  // A drag sends tracking events and then a release, here both at the final position. They go
  // straight to the body's handlers, without moving the pointer.
  for (wxEventType type : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
    wxScrollWinEvent event(type, end, orient);
    event.SetEventObject(body);
    body->GetEventHandler()->ProcessEvent(event);
  }
}

TEST(ListScroll, EveryListScrollsBothWaysWheneverItWasMade) {
  // The list is a descendant of top, so destroying top takes the list with it.
  struct Made {
    wxWindow* top = nullptr;
    gui::SuperList* list = nullptr;
  };
  const struct {
    const char* what;
    // Called inside the loop below, so each window is created only after the previous one has been
    // destroyed.
    std::function<Made()> make;  // the list, shown
  } ways[] = {
      {"made before Show", [] {
         auto* frame = new wxFrame(nullptr, wxID_ANY, "before", wxDefaultPosition, wxSize(500, 400));
         gui::SuperList* list = MakeList(new wxPanel(frame));
         frame->Show();
         return Made{frame, list};
       }},
      {"made after Show", [] {
         auto* frame = new wxFrame(nullptr, wxID_ANY, "after", wxDefaultPosition, wxSize(500, 400));
         auto* host = new wxPanel(frame);
         frame->Show();
         // The list is constructed here, after Show, while its host panel was already there before
         // it.
         return Made{frame, MakeList(host)};
       }},
      {"on a notebook page shown later", [] {
         auto* frame = new wxFrame(nullptr, wxID_ANY, "notebook", wxDefaultPosition, wxSize(500, 400));
         auto* notebook = new wxNotebook(frame, wxID_ANY);
         notebook->AddPage(new wxPanel(notebook), "first", true);
         auto* page = new wxPanel(notebook);
         notebook->AddPage(page, "second", false);
         frame->Show();
         // The frame is visible but this page is not the selected one, so the list is made on a
         // hidden page and appears with SetSelection.
         gui::SuperList* list = MakeList(page);
         notebook->SetSelection(1);
         return Made{frame, list};
       }},
      {"in a dialog", [] {
         auto* dialog = new wxDialog(nullptr, wxID_ANY, "dialog", wxDefaultPosition, wxSize(500, 400));
         // Show returns at once, where ShowModal would block before the list could be made.
         dialog->Show();
         return Made{dialog, MakeList(dialog)};
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    const Made made = way.make();
    gui::SuperListBox* body = made.list->GetListBox();
    EXPECT_TRUE(YieldUntil([&] {
      return body->IsShownOnScreen() && body->GetScrollRange(wxVERTICAL) > body->GetScrollThumb(wxVERTICAL) &&
             body->GetScrollRange(wxHORIZONTAL) > body->GetScrollThumb(wxHORIZONTAL);
    })) << "scroll ranges " << body->GetScrollRange(wxVERTICAL) << " down, " << body->GetScrollRange(wxHORIZONTAL)
        << " across";
    ThumbToEnd(body, wxVERTICAL);
    // The end is exclusive: 79 means that row 78, the last, is in view. The check on the beginning
    // below shows that the list really moved.
    EXPECT_EQ(body->GetVisibleRowsEnd(), static_cast<size_t>(kRows)) << "the last row is out of reach";
    EXPECT_GT(body->GetVisibleRowsBegin(), 0u);
    ThumbToEnd(body, wxHORIZONTAL);
    const std::vector<int> widths = body->GetColumnWidths();
    // Right edge of the last column in window coordinates. With no gutter and widths of 300, a
    // scroll of 520 puts it at 900 - 520 = 380.
    const int right = body->GetGutterWidth() + std::accumulate(widths.begin(), widths.end(), 0) - body->GetScrollX();
    EXPECT_GT(body->GetScrollX(), 0);
    EXPECT_LE(right, body->GetClientSize().x) << "the last column is out of reach";
    made.top->Destroy();
    // Destroying a top-level window only queues it; idle processing deletes it before the next way
    // begins.
    wxTheApp->ProcessIdle();
  }
}

}  // namespace
