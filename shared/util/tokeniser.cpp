/*
 * Cuts a text into tokens by scanning forward from a stored position for delimiter strings.
 * Delimiters sit in sixteen buckets chosen by their first character, so each position is compared
 * with one bucket only. Init resets everything and loads a delimiter set; NextToken then returns
 * one token per call and moves the position past it, with the mode deciding what becomes of the
 * delimiter.
 */
#include "util/tokeniser.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

namespace util {

namespace {

// The pair \n\r stands before \n, with which it shares a bucket, so the pair is taken whole. A
// lone \r is no delimiter.
const wchar_t* const kLineEnds[] = {L"\r\n", L"\n\r", L"\n"};
const wchar_t* const kBlanks[] = {L" ", L"\t"};
// Longer operators first: the first match in a bucket wins.
const wchar_t* const kOperators[] = {L"==", L"!=", L"<=", L">=", L"&&", L"||", L"=", L"!", L"<",
                                     L">",  L"(",  L")",  L"*",  L"/",  L"+",  L"-", L","};

}  // namespace

StringTokeniser::StringTokeniser(const std::wstring& text, int delimiterSet, int mode, bool caseSensitive) {
  Init(text, delimiterSet, mode, caseSensitive);
}

StringTokeniser::~StringTokeniser() { Clear(); }

void StringTokeniser::Init(const std::wstring& text, int delimiterSet, int mode, bool caseSensitive) {
  mode_ = mode;
  caseSensitive_ = caseSensitive;
  // Without this, the delimiters and quotes of an earlier Init would add to the new set.
  Clear();
  SetText(text);
  switch (delimiterSet) {
    case 0:
      for (auto* d : kBlanks) AddDelimiter(d, true);
      for (auto* d : kLineEnds) AddDelimiter(d, true);
      break;
    case 1:
      for (auto* d : kOperators) AddDelimiter(d, true);
      for (auto* d : kBlanks) AddDelimiter(d, true);
      for (auto* d : kLineEnds) AddDelimiter(d, true);
      AddQuoteChar(L'\'', L'\'');
      AddQuoteChar(L'"', L'"');
      break;
    case 2:
      for (auto* d : kLineEnds) AddDelimiter(d, true);
      break;
    default:
      break;
  }
}

// The position is left alone; with the length at 0, HasMoreTokens is false wherever it stands.
// Only copied delimiter texts are freed, as borrowed ones belong to the caller.
void StringTokeniser::Clear() {
  text_.clear();
  length_ = 0;
  for (auto& bucket : buckets_) {
    for (auto& d : bucket)
      if (!d.borrowed) delete[] d.text;
    bucket.clear();
  }
  quotes_.clear();
}

void StringTokeniser::SetText(const std::wstring& text) {
  text_ = text;
  length_ = static_cast<int>(text_.size());
  position_ = 0;
}

int StringTokeniser::BucketOf(wchar_t c) const {
  if (caseSensitive_) return c & 0xF;
  // Upper and lower case of a letter share their low four bits, 0x41 and 0x61 both giving 1, so
  // either case finds the same bucket.
  return std::tolower(static_cast<int>(c & 0x7F)) & 0xF;
}

void StringTokeniser::AddDelimiter(const wchar_t* text, bool borrow) {
  // An empty delimiter would match without moving the position, and mode 0 would then loop
  // forever.
  if (!text || !*text) return;
  const int length = static_cast<int>(std::wcslen(text));
  const wchar_t* kept = text;
  if (!borrow) {
    auto* copy = new wchar_t[length + 1];
    std::wmemcpy(copy, text, length + 1);
    kept = copy;
  }
  buckets_[BucketOf(text[0])].push_back({kept, borrow, length});
}

void StringTokeniser::AddQuoteChar(wchar_t open, wchar_t close, bool /*strip*/) {
  if (close == 0) close = open;
  // The first pair given for an opening character stays; a later one for the same character is
  // ignored.
  quotes_.try_emplace(open, std::make_unique<QuoteChar>(open, close));
}

bool StringTokeniser::Matches(int at, const Delimiter& d) const {
  if (at + d.length > length_) return false;
  const wchar_t* s = text_.data() + at;
  if (caseSensitive_) return std::wmemcmp(s, d.text, d.length) == 0;
  for (int i = 0; i < d.length; ++i)
    if (s[i] != d.text[i] && std::towlower(s[i]) != std::towlower(d.text[i])) return false;
  return true;
}

std::wstring StringTokeniser::NextToken() {
  if (position_ >= length_) return L"";
  std::wstring token;
  int delimiterAfter = 0;  // length of a dropped delimiter that ended the token (mode 0)
  bool tokenStart = true;
  int a = position_;
  while (a < length_ && token.empty()) {
    const wchar_t c = text_[a];
    // Characters above 127 are passed over as plain text, so neither a delimiter nor a quote can
    // begin with one.
    if (c > 127) {
      tokenStart = false;
      ++a;
      continue;
    }
    // Quotes count only at the start of a token, where a equals position_: ab'c d' is still cut at
    // the blank. Without a closing character the quote is treated as ordinary text.
    if (tokenStart) {
      auto q = quotes_.find(text_[position_]);
      if (q != quotes_.end()) {
        const wchar_t close = q->second->close;
        for (int b = position_ + 1; b < length_; ++b) {
          if (text_[b] != close) continue;
          if (b + 1 < length_ && text_[b + 1] == close) {
            ++b;  // a doubled close character stays in the run
            continue;
          }
          token.assign(text_, position_, b - position_ + 1);
          break;
        }
        if (!token.empty()) break;
      }
    }
    bool skipped = false;
    bool matched = false;
    for (const Delimiter& d : buckets_[BucketOf(c)]) {
      if (!Matches(a, d)) continue;
      matched = true;
      switch (mode_) {
        // Leading delimiters move the start of the token, so a run of them yields no empty tokens
        // in between. If only delimiters remain, they are consumed and the result is empty.
        case 0:
          if (a == position_) {
            position_ += d.length;
            a = position_;
            tokenStart = true;
            skipped = true;
          } else {
            token.assign(text_, position_, a - position_);
            delimiterAfter = d.length;
          }
          break;
        case 1:
          token.assign(text_, position_, a + d.length - position_);
          break;
        // A delimiter inside the text first ends the token before it and stays unread: "a=b" gives
        // "a", then "=", then "b".
        case 2:
          if (a == position_)
            token.assign(d.text, d.length);
          else
            token.assign(text_, position_, a - position_);
          break;
        default:
          matched = false;
          break;
      }
      break;
    }
    if (skipped) continue;
    if (!matched) tokenStart = false;
    ++a;
  }
  if (token.empty() && position_ < length_) token.assign(text_, position_, std::wstring::npos);
  // The token has the length of the text it covers from position_, so its size plus a dropped
  // delimiter is the exact advance.
  position_ += static_cast<int>(token.size()) + delimiterAfter;
  return token;
}

}  // namespace util
