/*
 * Turns a string into character ranges, one per display line, leaving the text itself unchanged.
 * Wrap cuts the text into paragraphs at line ends, notes where lines may break, and passes each
 * paragraph to WrapParagraph, which appends its lines to the shared result. Widths come from the
 * virtual TextWidth, so the same layout works in characters or in DC pixels. With a DC, the font
 * must be selected before Wrap is called.
 */
#include "gui/draw/word_wrapper.h"

#include <cmath>
#include <cwchar>
#include <iterator>
#include <string>

#include <glib.h>
#include <wx/dc.h>

namespace gui {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// A line never ends between a letter and the marks that combine with it.
bool IsCombiningMark(wchar_t c) { return c > 0x7F && g_unichar_ismark(static_cast<gunichar>(c)); }

}  // namespace

int WordWrapper::TextWidth(const wchar_t* text) const {
  return text ? static_cast<int>(std::wcslen(text)) : 0;
}

int WordWrapperDC::TextWidth(const wchar_t* text) const {
  if (!text || !*text) return 0;
  wxCoord w = 0, h = 0;
  dc_.GetTextExtent(wxString(text), &w, &h);
  return w;
}

// NUL characters take no room: they are left out of what is measured.
int WordWrapper::RangeWidth(const std::wstring& text, int from, int to) const {
  // TextWidth takes a NUL-terminated string, so a NUL left in the copy would end the measurement
  // early.
  std::wstring part;
  part.reserve(static_cast<size_t>(to - from));
  for (int i = from; i < to; ++i) {
    if (text[static_cast<size_t>(i)] != L'\0') part.push_back(text[static_cast<size_t>(i)]);
  }
  return TextWidth(part.c_str());
}

std::vector<WrapLine> WordWrapper::Wrap(const wxString& source, int width, bool breakWords) const {
  std::vector<WrapLine> lines;
  const std::wstring text = source.ToStdWstring();
  const int length = static_cast<int>(text.size());
  if (length == 0) return lines;
  // Without a positive width there is nothing to fit to or divide by: the whole text, line ends
  // included, becomes one range.
  if (width <= 0) {
    lines.push_back(WrapLine{0, length, width, {}});
    return lines;
  }
  WrapLine paragraph;
  for (int i = 0;; ++i) {
    const wchar_t c = i < length ? text[static_cast<size_t>(i)] : L'\0';
    if (i == length || c == L'\n' || c == L'\r') {
      paragraph.end = i;
      paragraph.width = RangeWidth(text, paragraph.start, i);
      WrapParagraph(text, paragraph, width, breakWords, lines);
      if (i == length) break;
      const wchar_t next = i + 1 < length ? text[static_cast<size_t>(i + 1)] : L'\0';
      // CR LF and LF CR count as one line end, while two equal characters leave an empty
      // paragraph, which still yields an empty line.
      if ((c == L'\r' && next == L'\n') || (c == L'\n' && next == L'\r')) ++i;
      paragraph = WrapLine{i + 1, i + 1, 0, {}};
      continue;
    }
    if (c == L'\0') continue;
    // A break is stored as the position after its character, so a hyphen at 4 gives 5 and stays on
    // the earlier line.
    if (c == L' ' || c == L'\t' || break_chars_.count(c)) paragraph.breaks.insert(i + 1);
  }
  return lines;
}

void WordWrapper::WrapParagraph(const std::wstring& text, const WrapLine& paragraph, int width, bool breakWords,
                                std::vector<WrapLine>& lines) const {
  const int e = paragraph.end;
  const std::set<int>& breaks = paragraph.breaks;
  auto at = [&](int i) { return text[static_cast<size_t>(i)]; };
  int y = paragraph.start;
  int x = paragraph.width;
  for (;;) {
    if (x <= width) {
      lines.push_back(WrapLine{y, e, x, {}});
      return;
    }
    // Estimate how many characters fit at the paragraph's average character width.
    const float share = static_cast<float>(x) / static_cast<float>(width);
    // Here x exceeds width, so the estimate lies after y and not past e: 30 characters measuring
    // 300 against a width of 100 give y + 10.
    const int estimate = y + static_cast<int>(std::ceil(static_cast<float>(e - y) / share));
    auto found = breaks.lower_bound(estimate);
    int p = found != breaks.end() ? *found : e;
    int w = RangeWidth(text, y, p);
    // The last break position after y and before p, or -1.
    auto previousBreak = [&](int before) {
      auto it = breaks.lower_bound(before);
      if (it == breaks.begin()) return -1;
      --it;
      return *it > y ? *it : -1;
    };
    if (w > width) {
      if (!breakWords) {
        const int back = previousBreak(p);
        if (back >= 0) p = back;
        if (p <= y) {
          p = y + 1;
          while (p < e && IsCombiningMark(at(p))) ++p;
        }
        // The width is recorded as the limit, not measured: a single word may still be wider.
        w = width;
      } else {
        // Falls back break by break, then character by character once no break is left after y.
        while (w > width && p > y) {
          const int back = previousBreak(p);
          if (back >= 0) {
            p = back;
          } else {
            --p;
            while (p > y && IsCombiningMark(at(p))) --p;
          }
          w = RangeWidth(text, y, p);
        }
      }
    } else if (w < width) {
      while (p < e) {
        auto next = breaks.upper_bound(p);
        const int q = next != breaks.end() && *next <= e ? *next : p + 1;
        const int qw = RangeWidth(text, y, q);
        if (qw >= width) break;
        p = q;
        w = qw;
      }
    }
    // Accept the line y .. p without its trailing blanks.
    int n = p;
    while (n > y && IsBlank(at(n - 1))) --n;
    // The next line starts after the blanks, but w still counts them: "hello world" at width 8
    // with breakWords gives 0..5 with width 6, then 6..11 with width 5.
    int start = n;
    while (start < e && IsBlank(at(start))) ++start;
    if (n <= y) return;
    lines.push_back(WrapLine{y, n, w, {}});
    if (p == e) return;  // extended to the paragraph's end: its last line
    y = start;
    x = RangeWidth(text, y, e);
  }
}

}  // namespace gui
