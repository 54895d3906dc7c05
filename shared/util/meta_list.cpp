/*
 * Turns a text of named entries into MetaEntry objects and hands them out by index. Parse takes
 * one name, then collects the tokens up to the closing bracket as arguments, and Argument picks
 * the type of each from its spelling alone. An index out of range yields an empty value or the
 * shared empty entry, so callers need no check of their own.
 */
#include "util/meta_list.h"

#include "util/string_helpers.h"
#include "util/tokeniser.h"

namespace util {

namespace {

// Only the first character is tested; a quoted text such as ' x' begins with its quote and is
// therefore kept.
bool IsBlank(const std::wstring& token) {
  return !token.empty() && (token[0] == L' ' || token[0] == L'\t' || token[0] == L'\r' || token[0] == L'\n');
}

Variant Argument(const std::wstring& token) {
  if (token[0] == L'\'' || token[0] == L'"') {
    // The quotes stay on the token: drop the first and, when there is one, the last.
    if (token.size() == 1) return Variant(std::wstring());
    // 'abc' has size 5, so substr(1, 3) leaves abc.
    return Variant(token.substr(1, token.size() - 2));
  }
  if (token.find(L'.') != std::wstring::npos) return Variant(StringToDouble(token));
  return Variant(StringToInt(token));
}

}  // namespace

Variant MetaEntry::GetValue(int i) const {
  if (i < 0 || i >= GetValueCount()) return Variant();
  return values_[i];
}

const MetaEntry& MetaEntry::Empty() {
  static const MetaEntry empty;
  return empty;
}

bool MetaList::Parse(const std::wstring& text) {
  StringTokeniser tokens(text, 0, 2, true);
  tokens.AddDelimiter(L"(");
  tokens.AddDelimiter(L")");
  tokens.AddDelimiter(L",");
  tokens.AddQuoteChar(L'\'', L'\'');
  tokens.AddQuoteChar(L'"', L'"');
  while (tokens.HasMoreTokens()) {
    const std::wstring name = tokens.NextToken();
    if (name.empty() || name == L"," || IsBlank(name)) continue;
    MetaEntry entry(name);
    while (tokens.HasMoreTokens()) {
      const std::wstring token = tokens.NextToken();
      if (token.empty() || token == L"(" || token == L"," || IsBlank(token)) continue;
      if (token == L")") break;
      entry.AddValue(Argument(token));
    }
    // Reached at ")" and also at the end of the text, so an entry whose bracket is never closed is
    // stored too.
    entries_.push_back(std::move(entry));
  }
  return true;
}

// The reference points into entries_; a later Parse may grow the vector and invalidate it.
const MetaEntry& MetaList::GetEntry(int i) const {
  if (i < 0 || i >= GetEntryCount()) return MetaEntry::Empty();
  return entries_[i];
}

}  // namespace util
