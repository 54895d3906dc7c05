// Cuts a wide text into tokens at delimiter strings, keeping quoted runs together.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace util {

class QuoteChar {
 public:
  QuoteChar(wchar_t open, wchar_t close) : open(open), close(close) {}
  virtual ~QuoteChar() = default;
  wchar_t open;
  wchar_t close;
  bool strip = false;  // nothing sets it: quotes stay on their token
};

class StringTokeniser {
 public:
  // Delimiter sets: 0 blanks and line ends, 1 expression operators with quotes, 2 line ends.
  // Modes: 0 delimiters dropped, 1 kept at the end of the token, 2 returned as tokens.
  StringTokeniser(const std::wstring& text, int delimiterSet = 0, int mode = 0, bool caseSensitive = false);
  virtual ~StringTokeniser();
  StringTokeniser(const StringTokeniser&) = delete;
  StringTokeniser& operator=(const StringTokeniser&) = delete;

  void Init(const std::wstring& text, int delimiterSet, int mode, bool caseSensitive);
  void Clear();
  void SetText(const std::wstring& text);
  // With borrow set the caller keeps the text alive for as long as the tokeniser uses it.
  void AddDelimiter(const wchar_t* text, bool borrow = false);
  void AddQuoteChar(wchar_t open, wchar_t close = 0, bool strip = false);
  bool HasMoreTokens() const { return position_ < length_; }
  std::wstring NextToken();

 private:
  struct Delimiter {
    const wchar_t* text;
    bool borrowed;
    int length;
  };
  int BucketOf(wchar_t c) const;
  bool Matches(int at, const Delimiter& d) const;

  std::wstring text_;
  int length_ = 0;
  int position_ = 0;
  int mode_ = 0;
  bool caseSensitive_ = false;
  std::vector<Delimiter> buckets_[16];
  std::map<wchar_t, std::unique_ptr<QuoteChar>> quotes_;
};

}  // namespace util
