// Texts: "str", "left", "substr", "replace", "translate", "begins", "plural", "_", ...
#include <cstdlib>

#include <wx/translation.h>

#include "comp/standard_function_families.h"
#include "platform/unicode.h"
#include "util/dollar_text.h"
#include "util/string_helpers.h"

namespace comp {

namespace {

// A letter that has another case, in the user's sense of letters.
bool IsUpperLetter(wchar_t c) { return platform::LowerChar(c) != c; }
bool IsLowerLetter(wchar_t c) { return platform::UpperChar(c) != c; }

size_t Magnitude(int n) { return static_cast<size_t>(std::abs(static_cast<long long>(n))); }

}  // namespace

util::Variant FunctionStr(const FunctionCall& call) { return util::Variant(call.Text(0)); }

util::Variant FunctionLen(const FunctionCall& call) { return util::Variant(static_cast<int>(call.Text(0).size())); }

util::Variant FunctionTrim(const FunctionCall& call) { return util::Variant(util::Trim(call.Text(0))); }

util::Variant FunctionLowerCase(const FunctionCall& call) { return util::Variant(util::ToLower(call.Text(0))); }

util::Variant FunctionUpperCase(const FunctionCall& call) { return util::Variant(util::ToUpper(call.Text(0))); }

// With a sample, the text follows the sample's case: upper case when most of its letters are.
util::Variant FunctionSentenceCase(const FunctionCall& call) {
  const std::wstring text = call.Text(0);
  if (call.Count() == 1) return util::Variant(util::TitleCase(text));
  int upper = 0, other = 0;
  for (wchar_t c : call.Text(1)) {
    if (IsUpperLetter(c))
      ++upper;
    else if (IsLowerLetter(c))
      ++other;
  }
  return util::Variant(upper > other ? util::ToUpper(text) : text);
}

util::Variant FunctionFirstWord(const FunctionCall& call) {
  const std::wstring text = call.Text(0);
  return util::Variant(text.substr(0, text.find(L' ')));
}

util::Variant FunctionHardSpace(const FunctionCall& call) {
  return util::Variant(util::ToNonBreakingSpaces(call.Text(0)));
}

util::Variant FunctionLeft(const FunctionCall& call) {
  const std::wstring text = call.Text(0);
  const int n = call.Arg(1).ToInt();
  const size_t count = Magnitude(n);
  if (text.size() < count) return util::Variant(text);
  if (n >= 0) return util::Variant(text.substr(0, count));
  if (call.Flag(2)) return util::Variant(text.substr(0, text.size() - count));
  return util::Variant(text);
}

util::Variant FunctionRight(const FunctionCall& call) {
  const std::wstring text = call.Text(0);
  const int n = call.Arg(1).ToInt();
  const size_t count = Magnitude(n);
  if (text.size() < count) return util::Variant(text);
  if (n >= 0) return util::Variant(text.substr(text.size() - count));
  if (call.Flag(2)) return util::Variant(text.substr(count));
  return util::Variant(text);
}

// A start before the text counts as 0; a start past its end or a negative length gives "".
util::Variant FunctionSubstr(const FunctionCall& call) {
  const std::wstring text = call.Text(0);
  const int start = std::max(0, call.Arg(1).ToInt());
  if (static_cast<size_t>(start) > text.size()) return util::Variant(L"");
  if (call.Count() < 3) return util::Variant(text.substr(static_cast<size_t>(start)));
  const int length = call.Arg(2).ToInt();
  if (length < 0) return util::Variant(L"");
  return util::Variant(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

util::Variant FunctionFind(const FunctionCall& call) {
  const int start = call.Count() > 2 ? std::max(0, call.Arg(2).ToInt()) : 0;
  const size_t at = call.Text(0).find(call.Text(1), static_cast<size_t>(start));
  return util::Variant(at == std::wstring::npos ? -1 : static_cast<int>(at));
}

// A result longer than this is a typing mistake that would exhaust memory: it gives "".
constexpr size_t kMaxRepeatedLength = size_t{1} << 20;

util::Variant FunctionRepeat(const FunctionCall& call) {
  const std::wstring text = call.Text(0);
  const int n = call.Arg(1).ToInt();
  if (n < 1 || text.empty() || text.size() > kMaxRepeatedLength / static_cast<size_t>(n)) {
    return util::Variant(L"");
  }
  std::wstring out;
  out.reserve(text.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += text;
  return util::Variant(out);
}

// Pairs in order; a pair with an empty find text has nothing to replace and is passed over.
util::Variant FunctionReplace(const FunctionCall& call) {
  if (call.Count() % 2 == 0) return util::Variant();
  std::wstring text = call.Text(0);
  for (size_t i = 1; i + 1 < call.Count(); i += 2) util::ReplaceAll(text, call.Text(i), call.Text(i + 1));
  return util::Variant(text);
}

util::Variant FunctionConcat(const FunctionCall& call) {
  std::wstring out;
  for (size_t i = 0; i < call.Count(); ++i) out += call.Text(i);
  return util::Variant(out);
}

util::Variant FunctionConcatWs(const FunctionCall& call) {
  const std::wstring separator = call.Text(0);
  std::wstring out;
  for (size_t i = 1; i < call.Count(); ++i) out += (i > 1 ? separator : L"") + call.Text(i);
  return util::Variant(out);
}

// Keys stand at 1, 3, 5, ... with their values behind them; a last key has no value.
util::Variant FunctionTranslate(const FunctionCall& call) {
  const std::wstring text = call.Text(0);
  for (size_t i = 1; i < call.Count(); i += 2) {
    if (!util::EqualsNoCase(call.Text(i), text)) continue;
    return i + 1 < call.Count() ? call.Arg(i + 1) : util::Variant();
  }
  return util::Variant();
}

util::Variant FunctionGetDigits(const FunctionCall& call) {
  return util::Variant(util::DigitsOnly(call.Text(0), call.Count() > 1 && call.Arg(1).ToBool()));
}

// "begins", "ends", "contains"; without regard to case unless the third argument is true.
util::Variant FunctionTextTest(const FunctionCall& call) {
  std::wstring a = call.Text(0), b = call.Text(1);
  if (!call.Flag(2)) {
    a = util::ToLower(a);
    b = util::ToLower(b);
  }
  switch (call.id) {
    case 74:
      return util::Variant(a.compare(0, b.size(), b) == 0);
    case 75:  // a text equal to b does not end with it
      return util::Variant(b.size() < a.size() && a.compare(a.size() - b.size(), b.size(), b) == 0);
    default:
      return util::Variant(a.find(b) != std::wstring::npos);
  }
}

util::Variant FunctionPlural(const FunctionCall& call) {
  const bool one = call.Arg(0).ToDouble() == 1.0;
  if (call.Count() == 3) return util::Variant(one ? call.Text(1) : call.Text(2));
  const std::wstring word = call.Text(1);
  if (word.empty() || one) return util::Variant(word);
  return util::Variant(word + (IsLowerLetter(word.back()) ? L"s" : L"S"));
}

util::Variant FunctionSuffix(const FunctionCall& call) { return util::Variant(util::OrdinalString(call.Arg(0).ToInt())); }

util::Variant FunctionDollarText(const FunctionCall& call) {
  return util::Variant(util::DollarText(call.Arg(0).ToDouble()));
}

// Without a loaded catalogue wxWidgets gives the text back.
util::Variant FunctionTranslation(const FunctionCall& call) {
  const wxString text(call.Text(0));
  return util::Variant(wxGetTranslation(text).ToStdWstring());
}

}  // namespace comp
