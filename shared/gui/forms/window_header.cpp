/*
 * Draws the caption strip of a region window and turns clicks on its buttons into calls on that
 * window and its region. The style bits tie the parts together: a collapse click flips the
 * collapsed bit, then the region call, the button's arrow and the next paint all follow it.
 * Painting composes the strip lying flat in a bitmap, gradient first and caption over it, and
 * turns the result for a collapsed side region. A header without a window or region has
 * orientation 0, which gives it no collapse button.
 */
#include "gui/forms/window_header.h"

#include <algorithm>
#include <map>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include "gui/controls/flat_button.h"
#include "gui/forms/region.h"
#include "util/image_database.h"
#include "util/string_helpers.h"

namespace gui {

namespace {

constexpr int kButtonSize = 14;
// From the right edge to a button's left side: 14 pixels of button and 4 of margin. The snapshot
// button stands at twice this, which leaves 4 pixels between the two.
constexpr int kEdgeOffset = 18;

// The rows' grey levels; the last row is not grey.
const unsigned char kGreys[kHeaderRows - 1] = {146, 133, 114, 104, 98, 96, 94, 94,  94,  95,  97,
                                               100, 102, 104, 112, 114, 112, 109, 107, 104, 90};

// The stem makes the four image names of a set: "down" reads dn_xpm, dn_h_xpm, dn_d_xpm and
// dn_s_xpm.
const struct {
  const wchar_t* set;
  const wchar_t* stem;
} kImageSets[] = {{L"close", L"close"}, {L"up", L"up"},    {L"down", L"dn"},
                  {L"left", L"lt"},     {L"right", L"rt"}, {L"print", L"prn"}};

// Read quietly: a header asks for up to 24 images at once, and a missing one is simply empty.
wxBitmap QuietImage(const std::wstring& name) { return util::HasImage(name) ? util::GetImage(name) : wxBitmap(); }

// Collapse-button image sets by orientation: expanded, collapsed.
const wchar_t* CollapseSetName(int orientation, bool collapsed) {
  switch (orientation) {
    case kRegionTop: return collapsed ? L"down" : L"up";
    case kRegionLeft: return collapsed ? L"right" : L"left";
    case kRegionRight: return collapsed ? L"left" : L"right";
    case kRegionBottom: return collapsed ? L"up" : L"down";
    default: return nullptr;
  }
}

}  // namespace

HeaderGradient MakeHeaderGradient(bool tinted, const wxColour& caption) {
  HeaderGradient rows;
  for (int i = 0; i < kHeaderRows - 1; ++i) rows[i] = wxColour(kGreys[i], kGreys[i], kGreys[i]);
  // This row has no red, so tinting with any caption colour but black turns it black; its own
  // colour shows in the untinted strip.
  rows[kHeaderRows - 1] = wxColour(0, 78, 78);
  if (tinted) {
    for (auto& row : rows) row = TintRow(row, caption);
  }
  return rows;
}

wxColour TintRow(const wxColour& row, const wxColour& caption) {
  const int sum = caption.Red() + caption.Green() + caption.Blue();
  // A black caption would make d zero below, and the channels would divide by it.
  if (sum == 0) return row;
  const int grey = row.Red();
  if (grey == 0) return *wxBLACK;
  // Dividing by d brings the mean of the caption's channels to the grey level. Caption (0, 120,
  // 215) on grey 146 gives d = 335 / 438, about 0.765, so green becomes 156 and blue 281, clamped
  // to 255.
  const double d = sum / (3.0 * grey);
  const auto channel = [d](int value) { return static_cast<unsigned char>(std::clamp(static_cast<int>(value / d), 0, 255)); };
  return wxColour(channel(caption.Red()), channel(caption.Green()), channel(caption.Blue()));
}

wxIMPLEMENT_CLASS(WindowHeader, wxWindow);

wxBEGIN_EVENT_TABLE(WindowHeader, wxPanel)
  EVT_PAINT(WindowHeader::OnPaint)
  EVT_ERASE_BACKGROUND(WindowHeader::OnEraseBackground)
  EVT_BUTTON(WindowHeader::kCloseId, WindowHeader::OnCloseButton)
  EVT_BUTTON(FlatHeaderButton::kId, WindowHeader::OnCollapseButton)
  EVT_BUTTON(WindowHeader::kSnapshotId, WindowHeader::OnSnapshotButton)
  EVT_SIZE(WindowHeader::OnSize)
wxEND_EVENT_TABLE()

WindowHeader::WindowHeader(wxWindow* parent, int id, const wxString& title, unsigned style, RegionWindow* window)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, kHeight), wxFULL_REPAINT_ON_RESIZE, "header"),
      style_(style),
      window_(window),
      title_(title) {
  SetMinSize(wxSize(-1, kHeight));
  const int width = GetClientSize().x;
  const wxSize buttonSize(kButtonSize, kButtonSize);
  close_ = new FlatButton(this, kCloseId, GetButtonBitmaps("close"), wxString(), wxPoint(width - kEdgeOffset, 4),
                          buttonSize, kFlatNoFocus);
  snapshot_ = new FlatButton(this, kSnapshotId, GetButtonBitmaps("print"), wxString(),
                             wxPoint(width - 2 * kEdgeOffset, 4), buttonSize, kFlatNoFocus);
  rightEdge_ = close_;
  int x = 4;
  // Reads the orientation through window_, so the record's region must be set before the header is
  // made, or no collapse button appears.
  UpdateCollapseButton(x);
}

const ButtonBitmaps& WindowHeader::GetButtonBitmaps(const wxString& name) {
  // Built once, thread-safely, and never destroyed: bitmaps must not outlive the toolkit's end.
  static const auto* sets = [] {
    auto* built = new std::map<wxString, ButtonBitmaps>;
    for (const auto& entry : kImageSets) {
      const std::wstring stem = entry.stem;
      (*built)[entry.set] = ButtonBitmaps(QuietImage(stem + L"_xpm"), QuietImage(stem + L"_h_xpm"),
                                          QuietImage(stem + L"_d_xpm"), QuietImage(stem + L"_s_xpm"));
    }
    return built;
  }();
  const auto found = sets->find(name);
  return found != sets->end() ? found->second : sets->at("close");
}

wxFont WindowHeader::CaptionFont() {
  wxFont font(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxString());
  // Setting a face the system lacks leaves the font unusable on GTK: ask first.
  if (wxFontEnumerator::IsValidFacename("Verdana")) font.SetFaceName("Verdana");
  return font;
}

int WindowHeader::Orientation() const { return window_ && window_->region ? window_->region->GetOrientation() : 0; }

void WindowHeader::UpdateCollapseButton(int& x) {
  if (!(style_ & kHeaderCollapsible)) return;
  const bool collapsed = (style_ & kHeaderCollapsed) != 0;
  const wchar_t* name = CollapseSetName(Orientation(), collapsed);
  if (!name) {
    x -= 18;
    return;
  }
  // An existing button is kept and only gets new images, because this also runs inside that
  // button's own click event.
  if (collapse_)
    collapse_->SetBitmaps(GetButtonBitmaps(name));
  else
    collapse_ = new FlatHeaderButton(this, GetButtonBitmaps(name), wxPoint(x, 4), wxSize(kButtonSize, kButtonSize));
  collapse_->SetToolTip(collapsed ? "Show this panel" : "Hide this panel");
  x += 20;
}

void WindowHeader::Paint(wxDC& dc) {
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  const int orientation = Orientation();
  const bool collapsed = (style_ & kHeaderCollapsed) != 0;
  const bool vertical = collapsed && (orientation == kRegionLeft || orientation == kRegionRight);
  // An upright strip is composed with its sides swapped: a window 24 wide and 300 high gets a
  // bitmap 300 wide and 24 high.
  const int bw = vertical ? size.y : size.x, bh = vertical ? size.x : size.y;
  wxBitmap bitmap(bw, bh);
  {
    // The inner block ends the memory DC's hold on the bitmap before the bitmap is converted or
    // drawn.
    wxMemoryDC mem(bitmap);
    // Rows below the gradient of a taller header show the panel's background.
    mem.SetBackground(wxBrush(GetBackgroundColour()));
    mem.Clear();
    const HeaderGradient rows =
        MakeHeaderGradient(!collapsed, wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION));
    for (int i = 0; i < kHeaderRows; ++i) {
      mem.SetPen(wxPen(rows[i], 1));
      mem.DrawLine(0, i, bw, i);
    }
    mem.SetFont(CaptionFont());
    mem.SetBackgroundMode(wxTRANSPARENT);
    const wxString text = util::ToUpper(title_.ToStdWstring());
    const wxSize extent = mem.GetTextExtent(text);
    const int y = std::max((bh - extent.y) / 2, 2);
    // The caption starts after the buttons at its left: at 5 with none, at 25 after a collapse
    // button, which covers 4 to 18, and at 45 when room for a left button is kept too.
    const int x = ((style_ & kHeaderLeftButton) ? 25 : 5) + ((style_ & kHeaderCollapsible) ? 20 : 0);
    mem.SetTextForeground(*wxBLACK);
    mem.DrawText(text, x + 1, y + 1);
    mem.SetTextForeground(*wxWHITE);
    mem.DrawText(text, x, y);
  }
  // The turn is counter-clockwise, so the caption reads from bottom to top and the gradient's
  // first row lies at the left.
  if (vertical)
    dc.DrawBitmap(wxBitmap(bitmap.ConvertToImage().Rotate90(false)), 0, 0);
  else
    dc.DrawBitmap(bitmap, 0, 0);
}

void WindowHeader::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Paint(dc);
}

void WindowHeader::OnCloseButton(wxCommandEvent&) {
  try {
    // Disabled before the forms are asked, so that a second click cannot start another close
    // meanwhile; a refusal enables it again.
    close_->Disable();
    // The close must be deferred: deleting the window at once would destroy this header while its
    // handler still runs.
    if (!window_ || !window_->region || !window_->region->CloseWindow(window_, true)) close_->Enable();
  } catch (...) {
    // A form's close handler must not take the window system down with it.
  }
}

void WindowHeader::OnCollapseButton(wxCommandEvent&) {
  style_ ^= kHeaderCollapsed;
  if (window_ && window_->region) {
    if (style_ & kHeaderCollapsed)
      window_->region->CollapseWindow(window_);
    else
      window_->region->ExpandWindow(window_);
  }
  int x = 4;
  UpdateCollapseButton(x);
  Refresh();
}

void WindowHeader::OnSnapshotButton(wxCommandEvent&) {
  if (window_) window_->SaveSnapshot();
}

void WindowHeader::OnSize(wxSizeEvent& event) {
  // At a width of 200 the buttons go to 182 and 164. Both pointers are null until the constructor
  // has made the buttons, so an earlier size event moves nothing.
  const int width = GetClientSize().x;
  if (rightEdge_) rightEdge_->Move(width - kEdgeOffset, 4);
  if (snapshot_) snapshot_->Move(width - 2 * kEdgeOffset, 4);
  event.Skip();
}

}  // namespace gui
