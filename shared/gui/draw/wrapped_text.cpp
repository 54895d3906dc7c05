#include "gui/draw/wrapped_text.h"

#include <algorithm>
#include <vector>

#include <wx/dc.h>
#include <wx/graphics.h>

#include "gui/draw/word_wrapper.h"

namespace gui {

namespace {

constexpr int kTabWidth = 20;

int Extent(wxDC& dc, const wxString& text, int* height = nullptr) {
  wxCoord w = 0, h = 0;
  dc.GetTextExtent(text, &w, &h);
  if (height) *height = h;
  return w;
}

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// The smallest n from `from` on whose run from..n is at least x wide; the length when none is.
int HitCharacter(wxDC& dc, const wxString& text, int from, int x) {
  const int length = static_cast<int>(text.length());
  for (int n = from; n < length; ++n) {
    if (Extent(dc, text.Mid(from, n - from)) >= x) return n;
  }
  return length;
}

// wxDC::DrawText lays the text out a second time to grow the DC's bounding box, which nothing here
// reads: where the DC draws through a graphics context in its plain mode, the context draws the
// same glyphs once.
void DrawRun(wxDC& dc, const wxString& text, int x, int y) {
  if (text.empty()) return;
  wxGraphicsContext* context = dc.GetGraphicsContext();
  if (context && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT && dc.GetLogicalFunction() == wxCOPY &&
      context->GetCompositionMode() == wxCOMPOSITION_OVER && text.find('\n') == wxString::npos) {
    context->DrawText(text, x, y);
  } else {
    dc.DrawText(text, x, y);
  }
}

// Whether the DC's clipping leaves out part of it. A DC over a graphics context always reports a
// clipping box: without a region it is the whole DC.
bool ClipsPart(const wxDC& dc) {
  wxRect box;
  if (!dc.GetClippingBox(box)) return false;
  const wxSize size = dc.GetSize();
  return box != wxRect(dc.DeviceToLogicalX(0), dc.DeviceToLogicalY(0), dc.DeviceToLogicalXRel(size.x),
                       dc.DeviceToLogicalYRel(size.y));
}

// Clips the DC to a cell while it lives; afterwards the DC has no clipping region. wxDC's own
// clipping resets the whole graphics context at its end and selects the pen and brush again, which
// costs about as much as the cell's text: the context's saved state clips the cell instead, and
// only a region the DC had before is ended through the DC.
class CellClip {
 public:
  CellClip(wxDC& dc, const wxRect& rect) : dc_(dc), context_(dc.GetGraphicsContext()) {
    if (!context_) {
      dc.SetClippingRegion(rect);
      return;
    }
    had_region_ = ClipsPart(dc);
    context_->PushState();
    context_->Clip(rect.x, rect.y, rect.width, rect.height);
  }
  ~CellClip() {
    if (context_) context_->PopState();
    if (!context_ || had_region_) dc_.DestroyClippingRegion();
  }
  CellClip(const CellClip&) = delete;
  CellClip& operator=(const CellClip&) = delete;

 private:
  wxDC& dc_;
  wxGraphicsContext* context_;
  bool had_region_ = false;
};

// The background's pen and brush, the font and the text colour. A DC over a graphics context
// makes a new context object at each selection, even of what it holds already: those are kept.
void SelectTools(wxDC& dc, const TextDrawState& state) {
  const wxPen pen(state.background, 1, wxPENSTYLE_SOLID);
  if (!(dc.GetPen() == pen)) dc.SetPen(pen);
  const wxBrush brush(state.background, wxBRUSHSTYLE_SOLID);
  if (!(dc.GetBrush() == brush)) dc.SetBrush(brush);
  if (state.font.IsOk() && !dc.GetFont().IsSameAs(state.font)) dc.SetFont(state.font);
  if (!(dc.GetTextForeground() == state.foreground)) dc.SetTextForeground(state.foreground);
}

// Leading tabs are not drawn: each moves the text 20 pixels right.
void DrawLine(wxDC& dc, const wxString& line, int left, int top) {
  size_t tabs = 0;
  while (tabs < line.length() && line[tabs] == '\t') ++tabs;
  if (tabs == 0) {
    if (!line.empty()) DrawRun(dc, line, left, top);
    return;
  }
  const wxString rest = line.Mid(tabs);
  if (!rest.empty()) DrawRun(dc, rest, left + kTabWidth * static_cast<int>(tabs), top);
}

// Each line drawn by itself: the selection shows per line from the overall anchor and caret, and
// a click goes to the line under it.
void DrawWrappedLines(wxDC& dc, const wxRect& rect, TextDrawState& state, const std::vector<WrapLine>& lines) {
  int lineHeight = 0;
  Extent(dc, "Algy", &lineHeight);
  const int step = lineHeight + 2;
  const int length = static_cast<int>(state.text.length());
  if (state.editing) {
    if (state.click_pending) {
      const int index = Clamp(state.click_y / std::max(step, 1), 0, static_cast<int>(lines.size()) - 1);
      const WrapLine& line = lines[static_cast<size_t>(index)];
      const wxString text = state.text.Mid(line.start, line.end - line.start);
      const int caret = line.start + HitCharacter(dc, text, 0, state.click_x - 5);
      if (!state.selecting && state.anchor == 0 && state.caret == 0) state.anchor = caret;
      state.caret = caret;
      state.selecting = true;
    } else {
      state.selecting = false;
    }
    state.caret = Clamp(state.caret, 0, length);
    state.anchor = Clamp(state.anchor, 0, length);
  }
  // The caret belongs to the last line starting at or before it.
  size_t caretLine = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].start <= state.caret) caretLine = i;
  }
  const int bottom = rect.y + rect.height;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int top = rect.y + static_cast<int>(i) * step;
    if (top >= bottom - 1) break;
    const WrapLine& line = lines[i];
    const int size = line.end - line.start;
    TextDrawState copy = state;
    copy.text = state.text.Mid(line.start, size);
    copy.wrap = false;
    copy.first_visible = 0;
    copy.click_pending = false;
    copy.anchor = Clamp(state.anchor - line.start, 0, size);
    copy.caret = Clamp(state.caret - line.start, 0, size);
    copy.caret_visible = state.caret_visible && i == caretLine;
    DrawWrappedText(dc, wxRect(rect.x, top, rect.width, std::min(lineHeight + 4, bottom - top)), copy);
  }
}

}  // namespace

wxString EllipsizedText(wxDC& dc, const wxString& text, int width) {
  if (Extent(dc, text) <= width) return text;
  const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
  // The longest start that fits with the ellipsis, found by halving.
  size_t low = 0, high = text.length();
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (Extent(dc, text.Left(middle) + ellipsis) <= width) low = middle;
    else high = middle - 1;
  }
  wxString start = text.Left(low);
  start.Trim(true);
  return start + ellipsis;
}

void DrawWrappedText(wxDC& dc, const wxRect& rect, TextDrawState& state) {
  CellClip clip(dc, rect);
  state.clipped = false;
  SelectTools(dc, state);
  const int left = rect.x + 4, top = rect.y + 2, available = rect.width - 8;

  if (state.wrap) {
    WordWrapperDC wrapper(dc);
    wrapper.AddBreakChar(L'-');
    const std::vector<WrapLine> lines = wrapper.Wrap(state.text, available, true);
    if (lines.size() > 1) {
      DrawWrappedLines(dc, rect, state, lines);
      return;
    }
  }

  wxString shown = state.text;
  int anchor = 0, caret = 0;
  if (state.editing) {
    const int length = static_cast<int>(state.text.length());
    int first = Clamp(state.first_visible, 0, length);
    if (state.click_pending) {
      int hit;
      if (state.click_x < 0 && state.caret > 0) {
        hit = state.caret - 1;
      } else if (state.click_x > available) {
        hit = std::min(state.caret + 1, length);
      } else {
        hit = first + HitCharacter(dc, state.text.Mid(first), 0, state.click_x - 5);
      }
      if (!state.selecting && state.anchor == 0 && state.caret == 0) state.anchor = hit;
      state.caret = hit;
      first = std::min(first, hit);
      state.selecting = true;
    } else {
      state.selecting = false;
    }
    state.caret = Clamp(state.caret, 0, length);
    state.anchor = Clamp(state.anchor, 0, length);
    if (!(state.anchor == first && state.caret == first)) {
      if (state.caret < first) {
        first = state.caret;
      } else if (Extent(dc, state.text.Mid(first, state.caret - first)) > available) {
        // Grow a run leftwards from the caret while it stays narrower than the area.
        int start = state.caret;
        while (start > 0 && Extent(dc, state.text.Mid(start - 1, state.caret - start + 1)) < available) --start;
        first = start;
      }
    }
    state.first_visible = first;
    shown = state.text.Mid(first);
    const int size = static_cast<int>(shown.length());
    anchor = Clamp(state.anchor - first, 0, size);
    caret = Clamp(state.caret - first, 0, size);
  }

  dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2);
  if (!state.multi_line && shown.find('\n') != wxString::npos) shown.Replace("\n", " ");

  if (!state.editing && state.alignment != 0) {
    int width = Extent(dc, shown);
    state.clipped = width > available;
    if (state.clipped) {
      shown = EllipsizedText(dc, shown, available);
      width = Extent(dc, shown);
    }
    int offset = 0;
    if (state.alignment == wxALIGN_RIGHT) offset = available - width;
    if (state.alignment == wxALIGN_CENTRE) offset = (available - width) / 2;
    DrawRun(dc, shown, left + offset, top);
    return;
  }

  if (!shown.empty()) {
    if (!state.multi_line) {
      // A text shown whole but wider than its cell ends in an ellipsis rather than mid-letter.
      const bool tabbed = shown.find('\t') != wxString::npos;
      const bool clipped = !state.editing && !tabbed && Extent(dc, shown) > available;
      DrawLine(dc, clipped ? EllipsizedText(dc, shown, available) : shown, left, top);
      state.clipped = clipped || (state.measure_clipped && (state.editing || tabbed) && Extent(dc, shown) > available);
    } else {
      const int length = static_cast<int>(shown.length());
      int textHeight = 0;
      Extent(dc, "Algy", &textHeight);
      int start = 0;
      while (start < length && shown[static_cast<size_t>(start)] == '\n') ++start;
      for (int i = 0; start < length; ++i) {
        const int found = shown.find('\n', static_cast<size_t>(start + 1)) == wxString::npos
                              ? length
                              : static_cast<int>(shown.find('\n', static_cast<size_t>(start + 1)));
        wxString line = shown.Mid(start, found - start);
        // A line that begins with a second line feed shows without it.
        if (line.StartsWith("\n")) line.Remove(0, 1);
        DrawLine(dc, line, left, top + i * (textHeight + 4));
        if (state.measure_clipped && Extent(dc, shown.Mid(start)) > available) state.clipped = true;
        start = found + 1;
      }
    }
  }

  if (state.editing) {
    if (anchor != caret) {
      const int s = std::min(anchor, caret), e = std::max(anchor, caret);
      const int x0 = Extent(dc, shown.Left(s));
      int sh = 0;
      const int sw = Extent(dc, shown.Mid(s, e - s), &sh);
      dc.SetPen(wxPen(state.background, 1, wxPENSTYLE_SOLID));
      dc.SetBrush(wxBrush(state.foreground, wxBRUSHSTYLE_SOLID));
      dc.DrawRectangle(left + x0, top, sw, sh);
      dc.SetTextForeground(state.background);
      dc.DrawText(shown.Mid(s, e - s), left + x0, top);
      dc.SetTextForeground(state.foreground);
    }
    if (state.caret_visible) {
      int ch = 0;
      int cx = Extent(dc, shown.Left(caret), &ch);
      if (cx == 0) {
        Extent(dc, "Algy", &ch);
        cx = 1;
      }
      if (state.overwrite && anchor == caret && caret < static_cast<int>(shown.length())) {
        int chh = 0;
        const wxString next = shown.Mid(caret, 1);
        const int cw = Extent(dc, next, &chh);
        dc.SetPen(wxPen(state.foreground, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(state.foreground, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(left + cx, top, cw, chh);
        dc.SetTextForeground(state.background);
        dc.DrawText(next, left + cx, top);
        dc.SetTextForeground(state.foreground);
      } else {
        dc.SetPen(wxPen(state.foreground, 2, wxPENSTYLE_SOLID));
        dc.DrawLine(left + cx, top, left + cx, top + ch);
      }
    }
  }
}

}  // namespace gui
