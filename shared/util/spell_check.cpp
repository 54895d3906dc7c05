#include "util/spell_check.h"

#include <algorithm>
#include <aspell.h>
#include <cwctype>
#include <memory>

#include "platform/platform.h"

namespace util {

namespace {

// c is a byte of a narrow text or a character of a wide one.
bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Bytes of 128 and above belong to the word, so UTF-8 sequences stay whole.
bool IsWordChar(char32_t c) { return IsAsciiLetter(c) || c == '\'' || c >= 127; }

bool IsBreak(wchar_t c) { return c != L'\'' && std::iswpunct(static_cast<wint_t>(c)); }
bool IsBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)); }

// How many bytes the character takes in the narrow (UTF-8) form of a wide text.
size_t Utf8Length(wchar_t wc) {
  const auto c = static_cast<char32_t>(wc);
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000 || c > 0x10FFFF) return 3;  // invalid units become U+FFFD
  return 4;
}

// The index in the wide text of the character that holds the given byte of its narrow form.
size_t WideIndex(const std::wstring& text, size_t byte) {
  size_t bytes = 0;
  size_t i = 0;
  while (i < text.size()) {
    bytes += Utf8Length(text[i]);
    if (bytes > byte) break;
    ++i;
  }
  return i;
}

}  // namespace

SpellCheckSettings& GetSpellCheckSettings() {
  static SpellCheckSettings settings;
  return settings;
}

SpellCheck::SpellCheck() { Init(); }

SpellCheck::~SpellCheck() {
  if (speller_) delete_aspell_speller(speller_);
}

void SpellCheck::Init() {
  if (speller_) delete_aspell_speller(speller_);
  speller_ = nullptr;
  error_.clear();
  try {
    std::unique_ptr<AspellConfig, void (*)(AspellConfig*)> config(new_aspell_config(), delete_aspell_config);
    if (!config) {
      error_ = L"Unknown aspell error";
      return;
    }
    // Empty values keep Aspell's defaults: an empty "lang" fails every speller and an
    // empty "data-dir" crashes Aspell.
    const SpellCheckSettings& settings = GetSpellCheckSettings();
    const std::pair<const char*, const std::string*> keys[] = {{"lang", &settings.language},
                                                               {"data-dir", &settings.dataFolder},
                                                               {"dict-dir", &settings.dictionaryFolder},
                                                               {"personal", &settings.personalFile}};
    for (const auto& [key, value] : keys)
      if (!value->empty()) aspell_config_replace(config.get(), key, value->c_str());
    // Narrow text is UTF-8 here; left alone, Aspell would follow the environment's locale
    // and could answer in the dictionary's 8-bit character set.
    aspell_config_replace(config.get(), "encoding", "utf-8");

    AspellCanHaveError* result = new_aspell_speller(config.get());
    if (aspell_error_number(result) != 0) {
      error_ = platform::FromUtf8(aspell_error_message(result));
      delete_aspell_can_have_error(result);
      return;
    }
    speller_ = to_aspell_speller(result);
  } catch (...) {
    error_ = L"Unknown aspell error";
    speller_ = nullptr;
  }
}

SpellCheckCookie SpellCheck::CheckWord(const std::string& word) {
  SpellCheckCookie cookie;
  if (!speller_) return cookie;
  cookie.word_ = word;
  if (aspell_speller_check(speller_, word.c_str(), -1) == 1) {
    cookie.correct_ = 1;
    return cookie;
  }
  const AspellWordList* list = aspell_speller_suggest(speller_, word.c_str(), -1);
  if (!list) return cookie;
  AspellStringEnumeration* suggestions = aspell_word_list_elements(list);
  while (const char* suggestion = aspell_string_enumeration_next(suggestions)) cookie.suggestions_.push_back(suggestion);
  delete_aspell_string_enumeration(suggestions);
  return cookie;
}

bool SpellCheck::FindNextWord(const std::string& text, SpellCheckCookie& cookie) {
  size_t i = cookie.position_ > 0 ? static_cast<size_t>(cookie.position_) : 0;
  i += cookie.word_.size();
  cookie.word_.clear();
  const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
  while (i < text.size() && !IsAsciiLetter(byte(i))) ++i;
  if (i >= text.size()) return false;
  size_t end = i;
  while (end < text.size() && IsWordChar(byte(end))) ++end;
  cookie.word_ = text.substr(i, end - i);
  cookie.position_ = static_cast<int>(i);
  return true;
}

SpellCheckCookie SpellCheck::CheckNext(const std::string& text, SpellCheckCookie& cookie) {
  if (FindNextWord(text, cookie)) {
    const int position = cookie.position_;
    cookie = CheckWord(cookie.word_);
    cookie.position_ = position;
  }
  return cookie;
}

SpellCheckContext SpellCheck::GetWordContext(const std::wstring& text, const SpellCheckCookie& cookie) const {
  // The cookie counts bytes of the narrow text; characters before the word may take
  // several bytes each, so the word is found again by its byte offsets.
  const size_t position = cookie.position_ > 0 ? static_cast<size_t>(cookie.position_) : 0;
  const size_t wordStart = WideIndex(text, position);
  const size_t wordEnd =
      cookie.word_.empty() ? wordStart : std::min(text.size(), WideIndex(text, position + cookie.word_.size() - 1) + 1);

  size_t from = 0;
  int blanks = 0;
  for (size_t i = wordStart; i > 0; --i) {
    const wchar_t c = text[i - 1];
    if (IsBreak(c)) {
      from = i;
      while (from < wordStart && IsBlank(text[from])) ++from;
      break;
    }
    if (IsBlank(c) && ++blanks == 6) {
      from = i;
      break;
    }
  }

  size_t to = wordEnd;
  blanks = 0;
  for (; to < text.size(); ++to) {
    const wchar_t c = text[to];
    if (IsBreak(c) || (IsBlank(c) && ++blanks == 6)) break;
  }

  SpellCheckContext context;
  context.text = text.substr(from, to - from);
  context.offset = static_cast<int>(wordStart - from);
  context.start = static_cast<int>(from);
  return context;
}

bool SpellCheck::AddToSession(const std::string& word) {
  if (!speller_) return false;
  aspell_speller_add_to_session(speller_, word.c_str(), -1);
  return TakeError();
}

bool SpellCheck::AddToPersonal(const std::string& word) {
  if (!speller_) return false;
  aspell_speller_add_to_personal(speller_, word.c_str(), -1);
  return TakeError();
}

bool SpellCheck::SaveWordLists() {
  if (!speller_) return false;
  aspell_speller_save_all_word_lists(speller_);
  return TakeError();
}

int ReplaceWords(std::wstring& text, const std::wstring& word, const std::wstring& replacement, size_t* position) {
  if (word.empty()) return 0;
  // The same walk as FindNextWord's, over characters: a word starts at an ASCII letter.
  const auto at = [&text](size_t i) { return static_cast<char32_t>(text[i]); };
  std::wstring out;
  out.reserve(text.size());
  int count = 0;
  size_t mapped = position ? *position : 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (start < text.size() && !IsAsciiLetter(at(start))) ++start;
    out.append(text, i, start - i);
    if (start >= text.size()) break;
    size_t end = start;
    while (end < text.size() && IsWordChar(at(end))) ++end;
    if (text.compare(start, end - start, word) == 0) {
      if (position && start < *position) mapped += replacement.size() - word.size();
      out += replacement;
      ++count;
    } else {
      out.append(text, start, end - start);
    }
    i = end;
  }
  text.swap(out);
  if (position) *position = mapped;
  return count;
}

bool SpellCheck::TakeError() {
  if (aspell_speller_error_number(speller_) == 0) return true;
  error_ = platform::FromUtf8(aspell_speller_error_message(speller_));
  return false;
}

}  // namespace util
