/*
 * Converts, compares and edits text through functions that keep no state between calls; the lookup
 * tables for the percent and base64 encodings are constants built at compile time. Larger jobs
 * rest on smaller ones: percent decoding hands its escapes to the hex decoder, trimmed numbers
 * start from the fully printed number, and the reduction to ASCII starts from the decomposed text.
 * ASCII letters are folded here by arithmetic, while other characters, UTF-8 conversion and
 * version blocks go to the platform layer. A caller of the base64 decoder sizes its buffer first,
 * with the companion function that counts by the same table.
 */
#include "util/string_helpers.h"

#include <array>
#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "platform/unicode.h"
#include "platform/version_block.h"
#include "util/c_number.h"
#include "util/tokeniser.h"

namespace util {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr wchar_t kNoBreakSpace = L'\u00A0';

// Indexed by byte value, so callers must index with unsigned char; a plain char may be negative
// for bytes of 128 and above.
constexpr std::array<bool, 256> MakeUnreserved() {
  std::array<bool, 256> keep{};
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c)
    keep[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_' || c == '~';
  return keep;
}
constexpr std::array<bool, 256> kUnreserved = MakeUnreserved();

// For the characters below 128: the base64 value, kPad for "=", or kNotBase64.
constexpr unsigned char kPad = 64;
constexpr unsigned char kNotBase64 = 0xFF;
constexpr std::array<unsigned char, 128> MakeBase64Values() {
  std::array<unsigned char, 128> values{};
  // Filled before the alphabet is entered, because the zero from initialisation is a real value,
  // that of "A".
  for (auto& v : values) v = kNotBase64;
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<unsigned char>(i);
  values['='] = kPad;
  return values;
}
constexpr std::array<unsigned char, 128> kBase64Values = MakeBase64Values();

// The unsigned comparison sends every character outside 0-127 to kNotBase64 before the table is
// touched, including a negative one where wchar_t is signed.
inline unsigned char Base64Value(wchar_t c) {
  return static_cast<uint32_t>(c) < 128 ? kBase64Values[static_cast<size_t>(c)] : kNotBase64;
}

// Characters other than ASCII letters come back unchanged, and the locale plays no part.
inline wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c; }
inline wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c; }

// The range from tab to carriage return is 9 to 13, so it also covers line feed, vertical tab and
// form feed. U+00A0 is not in it.
inline bool IsAsciiSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

// ---- Transport encodings -------------------------------------------------------------------

std::string PercentEncode(const std::string& bytes) {
  // A first pass counts the escapes so that the output can be allocated at its exact size: each
  // escaped byte grows from one character to three. "a b" has one escape and needs 3 + 2 = 5
  // characters, "a%20b".
  size_t escaped = 0;
  for (unsigned char b : bytes) escaped += !kUnreserved[b];
  std::string out(bytes.size() + 2 * escaped, '\0');
  char* o = out.data();
  for (unsigned char b : bytes) {
    if (kUnreserved[b]) {
      *o++ = static_cast<char>(b);
    } else {
      o[0] = '%';
      o[1] = kHexDigits[b >> 4];
      o[2] = kHexDigits[b & 0xF];
      o += 3;
    }
  }
  return out;
}

// Copies the stretches between percent signs whole and decodes one escape at a time. Decoded bytes
// are not scanned again, so "%2541" gives "%41" and not "A".
std::string PercentDecode(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const size_t percent = bytes.find('%', i);
    if (percent == std::string::npos) {
      out.append(bytes, i, std::string::npos);
      break;
    }
    out.append(bytes, i, percent - i);
    if (n - percent - 1 < 2) {  // too short to be an escape: kept as it stands
      out.append(bytes, percent, std::string::npos);
      break;
    }
    // All three characters are passed over even when nothing was decoded: "a%zzb" gives "ab".
    out += HexDecode(bytes.substr(percent + 1, 2));  // "" when not two hex digits
    i = percent + 3;
  }
  return out;
}

// Escapes stand for bytes, not characters, so the conversion from UTF-8 must come after decoding:
// "%C3%A9" first becomes the two bytes C3 A9 and then the single character "é".
std::wstring PercentDecode(const std::wstring& text) {
  return platform::FromUtf8(PercentDecode(platform::ToUtf8(text)));
}

std::string Base64Encode(const void* data, size_t length) {
  if (!data) return "";
  if (length == 0) length = std::strlen(static_cast<const char*>(data));
  const auto* in = static_cast<const unsigned char*>(data);
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  std::string out((length + 2) / 3 * 4, '\0');
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= length; i += 3, o += 4) {
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes, highest first. "Man"
    // is 4D 61 6E and gives 19, 22, 5, 46, which is "TWFu".
    const uint32_t v = static_cast<uint32_t>(in[i]) << 16 | static_cast<uint32_t>(in[i + 1]) << 8 | in[i + 2];
    o[0] = kBase64Alphabet[v >> 18];
    o[1] = kBase64Alphabet[(v >> 12) & 0x3F];
    o[2] = kBase64Alphabet[(v >> 6) & 0x3F];
    o[3] = kBase64Alphabet[v & 0x3F];
  }
  // One or two bytes are left over. The missing ones count as zero bits and their characters
  // become "=": the single byte 4D gives the indexes 19 and 16, so "TQ==".
  if (i < length) {
    const bool two = i + 1 < length;
    const uint32_t v = static_cast<uint32_t>(in[i]) << 16 | (two ? static_cast<uint32_t>(in[i + 1]) << 8 : 0u);
    o[0] = kBase64Alphabet[v >> 18];
    o[1] = kBase64Alphabet[(v >> 12) & 0x3F];
    o[2] = two ? kBase64Alphabet[(v >> 6) & 0x3F] : '=';
    o[3] = '=';
  }
  return out;
}

size_t Base64DecodedSize(const std::wstring& text) {
  size_t count = 0;
  // Padding counts as a base64 character here, so the result is an upper bound: "TQ==" asks for 3
  // bytes although it decodes to 1.
  for (wchar_t c : text) {
    if (c == 0) break;
    count += Base64Value(c) != kNotBase64;
  }
  return (count + 3) / 4 * 3;
}

int Base64Decode(const std::wstring& text, unsigned char* buffer, size_t bufferSize) {
  // A short last group is completed with "A", so it may decode to more bytes than three
  // quarters of the text's length: the whole bound must fit. A buffer for every character
  // of the text fits without counting.
  if ((text.size() + 3) / 4 * 3 > bufferSize && Base64DecodedSize(text) > bufferSize) return -1;
  unsigned char* out = buffer;
  // The group being collected; k says how many of its four places are filled. Skipped characters
  // leave k alone, so a line break inside a group does not disturb it.
  bool padded[4];
  unsigned char values[4];
  int k = 0;
  // Writes one to three bytes from a full group. The first byte is written regardless of padding;
  // a "=" in the third or fourth place suppresses the second or third byte.
  auto emit = [&] {
    *out++ = static_cast<unsigned char>(values[0] << 2 | values[1] >> 4);
    if (!padded[2]) *out++ = static_cast<unsigned char>((values[1] & 0xF) << 4 | values[2] >> 2);
    if (!padded[3]) *out++ = static_cast<unsigned char>((values[2] & 0x3) << 6 | values[3]);
  };
  const wchar_t* s = text.data();
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    // The fast path may start only on a group boundary; with characters already collected, it
    // would write later bytes ahead of them.
    if (k == 0 && i + 4 <= n) {  // a whole group of plain characters at once
      const unsigned v0 = Base64Value(s[i]), v1 = Base64Value(s[i + 1]), v2 = Base64Value(s[i + 2]),
                     v3 = Base64Value(s[i + 3]);
      // Works as a single test because kPad (64) and kNotBase64 (255) both have a bit at or above
      // 64, which survives the OR. New marker values must keep that property. A group that fails
      // falls through and is taken character by character.
      if ((v0 | v1 | v2 | v3) < 64) {
        const uint32_t v = v0 << 18 | v1 << 12 | v2 << 6 | v3;
        out[0] = static_cast<unsigned char>(v >> 16);
        out[1] = static_cast<unsigned char>(v >> 8);
        out[2] = static_cast<unsigned char>(v);
        out += 3;
        i += 4;
        continue;
      }
    }
    const wchar_t c = s[i++];
    if (c == 0) break;
    const unsigned char v = Base64Value(c);
    if (v == kNotBase64) continue;
    padded[k] = v == kPad;
    values[k] = v == kPad ? 63 : v;
    if (++k == 4) {
      emit();
      k = 0;
    }
  }
  // Places filled in here are not marked as padded, so a short group still yields three bytes:
  // "TQ" gives 4D 00 00, whereas "TQ==" gives just 4D.
  if (k > 0) {
    for (; k < 4; ++k) {
      padded[k] = false;
      values[k] = 0;
    }
    emit();
  }
  return static_cast<int>(out - buffer);
}

bool IsBase64Char(wchar_t c) { return Base64Value(c) != kNotBase64; }

// The result 63 is ambiguous: "/" has it by right, and "=" and foreign characters share it.
// IsBase64Char separates the foreign characters, but it accepts "=" too.
int Base64CharValue(wchar_t c) {
  const unsigned char v = Base64Value(c);
  return v < 64 ? v : 63;
}

char Base64Char(int index) {
  // The mask makes the index wrap at 256: 256 gives "A" again, while -1 becomes 255 and gives 0.
  const int i = index & 0xFF;
  return i < 64 ? kBase64Alphabet[i] : '\0';
}

std::string HexDecode(const std::string& hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexDigitValue(static_cast<unsigned char>(hex[i]));
    const int low = HexDigitValue(static_cast<unsigned char>(hex[i + 1]));
    // Real digits end at 15, so 255 cannot be mistaken for one. A bad pair ends the decoding but
    // keeps the bytes before it: "41zz42" gives "A".
    if (high == 255 || low == 255) break;
    out += static_cast<char>(high << 4 | low);
  }
  return out;
}

int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return 255;
}

// ---- Numbers and text ----------------------------------------------------------------------

std::wstring IntToString(int value) { return CFormat(L"%d", value); }

std::wstring UIntToString(unsigned value) { return CFormat(L"%u", value); }

// The cast matches the argument to "%lld", since int64_t is plain long on some platforms.
std::wstring Int64ToString(int64_t value) { return CFormat(L"%lld", static_cast<long long>(value)); }

// The format must hold exactly one conversion, and it must take an int.
std::wstring FormatInt(int value, const std::wstring& format) { return CFormat(format.c_str(), value); }

double RoundToPlaces(double value, int places) {
  if (places < 0) return value;
  double p = 1.0;
  // The loop ends once the power overflows, so a huge number of places costs no more than a few
  // hundred steps.
  for (int i = 0; i < places && std::isfinite(p); ++i) p *= 10.0;
  const double d = value * p;
  // A product too large for a double: the value has no fraction left to round.
  if (!std::isfinite(d) && std::isfinite(value)) return value;
  // Half is added away from zero, then the fraction is cut: -2.5 with 0 places gives ceil(-3.0) =
  // -3. The product decides what counts as a half: 1.005 * 100 comes out just below 100.5, so two
  // places give 1.00. NaN passes through as NaN.
  return d < 0 ? std::ceil(d - 0.5) / p : std::floor(d + 0.5) / p;
}

std::wstring DoubleToString(double value, int places) {
  if (places == -1) return CFormat(L"%f", value);
  // Rounding first settles the halves before printing: 2.5 with 0 places prints "3", where
  // printing that rounds halves to even would give "2".
  return CFormat(L"%.*f", places, RoundToPlaces(value, places));
}

std::wstring DoubleToTrimmedString(double value, int places) {
  std::wstring text = DoubleToString(value, places);
  const size_t point = text.find(L'.');
  // Zeros are cut only behind a point, so "100" keeps its zeros, while "1.500" becomes "1.5" and
  // "2.00" becomes "2".
  if (point != std::wstring::npos) {
    size_t end = text.size();
    while (end > point + 1 && text[end - 1] == L'0') --end;
    if (end == point + 1) --end;  // the point itself
    text.erase(end);
  }
  // Text made of nothing but zeros and points, or empty text, is reduced to a single "0".
  if (text.find_first_not_of(L"0.") == std::wstring::npos) return L"0";
  return text;
}

std::wstring PointerToString(const void* pointer) {
  // Two hex digits per byte, so an 8-byte pointer prints 16 digits after the "0x".
  return CFormat(L"0x%0*llX", static_cast<int>(sizeof(pointer) * 2),
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
}

std::wstring BoolToString(bool value) { return value ? L"1" : L"0"; }

bool StringToBool(const std::wstring& text) {
  // The numeric forms are compared literally, not parsed, so "0.0" and " 0" count as true.
  return !(text.empty() || text == L"0" || text == L"0.00" || EqualsNoCase(text, L"false") ||
           EqualsNoCase(text, L"no"));
}

int StringToInt(const std::wstring& text) {
  // The search is case-sensitive and looks anywhere in the text, so "0X1F" takes the decimal
  // route.
  return text.find(L"0x") != std::wstring::npos ? CHexToInt(text) : CToInt(text);
}

int HexStringToInt(const std::wstring& text) { return CHexToInt(text); }

double StringToDouble(const std::wstring& text) { return CToDouble(text); }

std::wstring OrdinalString(int value) {
  std::wstring text = IntToString(value);
  const size_t n = text.size();
  const wchar_t* suffix = L"th";
  // 11, 12 and 13 take "th" in every hundred, so the last two characters decide: 112 gives "112th"
  // but 122 gives "122nd". A minus sign in the tens place is harmless: -1 gives "-1st".
  const bool teen = n >= 2 && text[n - 2] == L'1' && (text[n - 1] == L'1' || text[n - 1] == L'2' || text[n - 1] == L'3');
  if (!teen) {
    switch (text[n - 1]) {
      case L'1': suffix = L"st"; break;
      case L'2': suffix = L"nd"; break;
      case L'3': suffix = L"rd"; break;
      default: break;
    }
  }
  return text + suffix;
}

std::wstring CleanNumberText(const std::wstring& text) {
  std::wstring kept;
  kept.reserve(text.size());
  for (wchar_t c : text) {
    // An opening parenthesis is kept only ahead of everything else that is kept, so "$(5)" still
    // reads as negative while the one in "5(3)" is dropped.
    if (IsDigit(c) || c == L'.' || c == L'-' || c == L')' || (c == L'(' && kept.empty())) kept += c;
  }
  // Both parentheses must be present for a negative. Single ones are removed by the loop below:
  // "12)" gives "12".
  if (kept.size() >= 2 && kept.front() == L'(' && kept.back() == L')') {
    kept.pop_back();
    kept.front() = L'-';
  }
  std::wstring out;
  out.reserve(kept.size());
  for (wchar_t c : kept)
    if (c != L')' && c != L'(') out += c;
  return out;
}

std::wstring DigitsOnly(const std::wstring& text, bool firstRunOnly) {
  std::wstring out;
  for (wchar_t c : text) {
    // Non-digits before the first digit are skipped in both modes: "No 12-34" gives "1234", or
    // "12" with firstRunOnly.
    if (IsDigit(c)) out += c;
    else if (firstRunOnly && !out.empty()) break;
  }
  return out;
}

std::wstring LettersOnly(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) out += c;
  return out;
}

bool IsDigits(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// ---- Case and comparison -------------------------------------------------------------------

std::wstring ToUpper(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = c < 128 ? AsciiUpper(c) : platform::UpperChar(c);
  return out;
}

std::wstring ToLower(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = c < 128 ? AsciiLower(c) : platform::LowerChar(c);
  return out;
}

// inWord remembers whether a word is running, so that its first character is raised and later ones
// are lowered. Digits count as part of a word: "4TH" becomes "4th". An apostrophe with no letter
// or digit behind it ends the word.
std::wstring TitleCase(const std::wstring& text) {
  std::wstring out(text);
  bool inWord = false;
  for (size_t i = 0; i < out.size(); ++i) {
    const wchar_t c = out[i];
    if (platform::IsAlphaNumeric(c)) {
      out[i] = inWord ? platform::LowerChar(c) : platform::UpperChar(c);
      inWord = true;
    } else if (inWord && (c == L'\'' || c == L'\u2019') && i + 1 < out.size() && platform::IsAlphaNumeric(out[i + 1])) {
      // an apostrophe inside a word ("don't") does not start a new one
    } else {
      inWord = false;
    }
  }
  return out;
}

// Letters beyond ASCII must match exactly, so "É" and "é" differ.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

int CompareNoCase(const wchar_t* a, const wchar_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Tested before the characters are compared, so a text equals any longer text that begins with
    // it: "ab" against "abc" gives 0. It also stops reading at the terminator when count is larger
    // than a text.
    if (a[i] == 0 || b[i] == 0) return 0;
    // Lower-cased ASCII stays below 128, so everything else orders after it by code point.
    const auto ka = static_cast<uint32_t>(AsciiLower(a[i]));
    const auto kb = static_cast<uint32_t>(AsciiLower(b[i]));
    if (ka > kb) return 1;
    if (ka < kb) return -1;
  }
  return 0;
}

// A NUL does not end the search, so text must really hold count characters.
const wchar_t* FindCharNoCase(size_t count, const wchar_t* text, wchar_t c) {
  const wchar_t upper = AsciiUpper(c);
  for (size_t i = 0; i < count; ++i)
    if (AsciiUpper(text[i]) == upper) return text + i;
  return nullptr;
}

// ---- Editing -------------------------------------------------------------------------------

std::wstring Trim(const std::wstring& text) {
  auto blank = [](wchar_t c) { return c == 0 || IsAsciiSpace(c); };
  size_t begin = 0;
  // The second scan stops at begin, so text that is blank throughout gives "".
  size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

int ReplaceAll(std::wstring& text, const std::wstring& oldText, const std::wstring& newText) {
  if (oldText.empty()) return 0;
  int count = 0;
  for (size_t at = text.find(oldText); at != std::wstring::npos; at = text.find(oldText, at)) {
    text.replace(at, oldText.size(), newText);
    // Stepping over the inserted text is what ends the loop when newText contains oldText, as when
    // "a" is replaced by "aa".
    at += newText.size();
    ++count;
  }
  return count;
}

std::wstring ReplaceAllCopy(const std::wstring& text, const std::wstring& oldText, const std::wstring& newText) {
  std::wstring copy(text);
  ReplaceAll(copy, oldText, newText);
  return copy;
}

std::wstring JoinStrings(const std::vector<std::wstring>& items, const std::wstring& separator) {
  std::wstring out;
  for (size_t i = 0; i < items.size(); ++i) {
    // The separator depends on position, not content, so empty items show: "a", "" and "b" joined
    // with "," give "a,,b". SplitString would not bring the empty item back.
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

int SplitString(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& list) {
  StringTokeniser tokens(text, -1, 0, true);  // no built-in delimiters
  tokens.AddDelimiter(separator.c_str());
  tokens.AddQuoteChar(L'\'', L'\'');
  while (tokens.HasMoreTokens()) list.push_back(tokens.NextToken());
  // Items that were in the list beforehand are counted too; pass an empty list to learn how many
  // tokens this text gave.
  return static_cast<int>(list.size());
}

// Text that begins with a blank gives "", and a tab does not end the word.
std::wstring FirstWord(const std::wstring& text) { return text.substr(0, text.find(L' ')); }

std::wstring ToNonBreakingSpaces(const std::wstring& text) {
  std::wstring out(text);
  for (wchar_t& c : out)
    if (c == L' ') c = kNoBreakSpace;
  // Applied after the loop, so a U+00A0 that already stood first in the text becomes a blank as
  // well.
  if (!out.empty() && out[0] == kNoBreakSpace) out[0] = L' ';
  return out;
}

std::wstring ToAscii(const std::wstring& text) {
  std::wstring out;
  // Decomposition splits "é" into "e" and a combining accent, and the filter drops the accent. The
  // ligature "ﬁ" comes out as "fi". If decomposition fails, its empty text makes this result
  // empty.
  for (wchar_t c : NormalizeKD(text))
    if (c >= 1 && c <= 127) out += c;
  return out;
}

std::wstring NormalizeKD(const std::wstring& text) { return platform::NormalizeKD(text); }

std::wstring GetFileVersionString(const std::wstring& path) {
  const auto version = platform::ReadFileVersion(path);
  if (!version) return L"0.0.0.0";
  // Each 32-bit half carries two 16-bit numbers, the higher one first: 0x0002000F and 0x012C0007
  // give "2.015.300.0007". The widths are minimums, so a larger number prints in full.
  return CFormat(L"%u.%03u.%u.%04u", version->mostSignificant >> 16, version->mostSignificant & 0xFFFF,
                 version->leastSignificant >> 16, version->leastSignificant & 0xFFFF);
}

}  // namespace util
