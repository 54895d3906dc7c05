// Breaks text into lines no wider than a width, measured by characters or, on a device context,
// by pixels. Lines are ranges of character positions (code points: wxString is UTF-32 here).
#pragma once

#include <set>
#include <vector>

#include <wx/string.h>

class wxDC;

namespace gui {

struct WrapLine {
  int start = 0;
  int end = 0;  // one past the last character
  int width = 0;
  std::set<int> breaks;  // used while laying out a paragraph; empty in results
};

class WordWrapper {
 public:
  WordWrapper() = default;
  virtual ~WordWrapper() = default;

  // The width of the text in this wrapper's units: here the number of characters.
  virtual int TextWidth(const wchar_t* text) const;

  // A space and a tab always break; these break too, staying on the line before the break.
  void AddBreakChar(wchar_t c) { break_chars_.insert(c); }

  // Lines in text order. breakWords lets a line end inside a word that alone is wider than width.
  std::vector<WrapLine> Wrap(const wxString& text, int width, bool breakWords) const;

 private:
  int RangeWidth(const std::wstring& text, int from, int to) const;
  void WrapParagraph(const std::wstring& text, const WrapLine& paragraph, int width, bool breakWords,
                     std::vector<WrapLine>& lines) const;

  std::set<wchar_t> break_chars_;
};

// Measures in pixels with the DC's current font.
class WordWrapperDC : public WordWrapper {
 public:
  explicit WordWrapperDC(wxDC& dc) : dc_(dc) {}
  int TextWidth(const wchar_t* text) const override;

 private:
  wxDC& dc_;
};

}  // namespace gui
