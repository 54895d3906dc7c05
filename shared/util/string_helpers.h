// Free functions on text shared by the whole system: transport encodings, number and text
// conversions with fixed rules, case and comparison, and small editing helpers.
// None of them throws for bad input; each has a defined result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace util {

// ---- Transport encodings -------------------------------------------------------------------

// Every byte except A-Z, a-z, 0-9, "-", ".", "_" and "~" becomes "%" and two upper-case hex digits.
std::string PercentEncode(const std::string& bytes);
// "%" and two hex digits become the byte; an escape whose two characters are not hex digits is
// dropped; a "%" with fewer than two characters after it stays as it is. "+" stays "+".
std::string PercentDecode(const std::string& bytes);
// The same on wide text, through UTF-8 both ways.
std::wstring PercentDecode(const std::wstring& text);

// Standard base64 with "=" padding. A null pointer gives ""; a length of 0 means the bytes up to
// the first NUL, so the data must then be zero-terminated.
std::string Base64Encode(const void* data, size_t length);
// The buffer size Base64Decode needs for the text: 3 bytes for every started group of four
// base64 characters (characters that are not base64 are not counted; the text ends at a NUL).
size_t Base64DecodedSize(const std::wstring& text);
// Decodes into the caller's buffer and returns the number of bytes written. Characters that are
// not base64 are skipped; a short last group is completed with "A". When the buffer is smaller
// than Base64DecodedSize(text), nothing is written and the result is -1.
int Base64Decode(const std::wstring& text, unsigned char* buffer, size_t bufferSize);
// A-Z, a-z, 0-9, "+", "/" or "=".
bool IsBase64Char(wchar_t c);
// A-Z 0-25, a-z 26-51, 0-9 52-61, "+" 62, anything else 63.
int Base64CharValue(wchar_t c);
// The base64 alphabet at index & 0xFF (0 past its end).
char Base64Char(int index);

// Pairs of hex digits (either case) become bytes, up to the first character that is not a hex
// digit or a single last character.
std::string HexDecode(const std::string& hex);
// 0-15 for 0-9, a-f and A-F; 255 for anything else.
int HexDigitValue(wchar_t c);

// ---- Numbers and text ----------------------------------------------------------------------

std::wstring IntToString(int value);
std::wstring UIntToString(unsigned value);
std::wstring Int64ToString(int64_t value);
// The printf-style format applied to the one value.
std::wstring FormatInt(int value, const std::wstring& format);
// places -1: "%f"; otherwise rounded half away from zero (RoundToPlaces) and printed with
// that many places. Any magnitude prints whole.
std::wstring DoubleToString(double value, int places);
// Halves round away from zero, judged on value * 10^places as computed in doubles;
// negative places give the value unchanged.
double RoundToPlaces(double value, int places);
// DoubleToString without trailing zeros after the point, nor a trailing point.
std::wstring DoubleToTrimmedString(double value, int places);
// "0x" and the pointer's upper-case hex digits, padded to its full width.
std::wstring PointerToString(const void* pointer);
// "1" or "0".
std::wstring BoolToString(bool value);
// false for "", "0", "0.00", and "false" or "no" in any case; true otherwise.
bool StringToBool(const std::wstring& text);
// Hexadecimal when the text contains "0x"; otherwise the leading decimal digits. 0 when none.
int StringToInt(const std::wstring& text);
// The leading hexadecimal number (optional "0x"); 0 when none.
int HexStringToInt(const std::wstring& text);
// The leading decimal number; 0 when none.
double StringToDouble(const std::wstring& text);
// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, ...
std::wstring OrdinalString(int value);
// Keeps digits, ".", "-" and the parentheses of an accounting negative, which becomes "-":
// "($1,234.50)" gives "-1234.50".
std::wstring CleanNumberText(const std::wstring& text);
// Only the digits 0-9; with firstRunOnly, copying stops at the first non-digit after a digit.
std::wstring DigitsOnly(const std::wstring& text, bool firstRunOnly = false);
// Only A-Z and a-z.
std::wstring LettersOnly(const std::wstring& text);
// Non-empty and every character 0-9.
bool IsDigits(const std::wstring& text);

// ---- Case and comparison -------------------------------------------------------------------

// One character for one character, so the length never changes ("ß" stays "ß").
std::wstring ToUpper(const std::wstring& text);
std::wstring ToLower(const std::wstring& text);
// Every word's first letter upper case, the rest lower case.
std::wstring TitleCase(const std::wstring& text);
// Equal lengths and every pair of characters equal, ASCII letters without regard to case.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
// Compares up to count characters: ASCII letters without regard to case, other characters by
// code point (after all of ASCII). A NUL in either text ends the comparison with 0.
// -1, 0 or 1.
int CompareNoCase(const wchar_t* a, const wchar_t* b, size_t count);
// The first of count characters equal to c, ASCII letters without regard to case; null if none.
const wchar_t* FindCharNoCase(size_t count, const wchar_t* text, wchar_t c);

// ---- Editing -------------------------------------------------------------------------------

// Without leading and trailing NULs and ASCII white space; other characters are never trimmed.
std::wstring Trim(const std::wstring& text);
// Replaces every occurrence, continuing behind each inserted text; returns the count.
// An empty old text replaces nothing.
int ReplaceAll(std::wstring& text, const std::wstring& oldText, const std::wstring& newText);
std::wstring ReplaceAllCopy(const std::wstring& text, const std::wstring& oldText, const std::wstring& newText);
std::wstring JoinStrings(const std::vector<std::wstring>& items, const std::wstring& separator);
// Cuts the text into tokens at the separator (single quotes keep a run together, empty tokens
// are skipped), appends the tokens to the list and returns its new size.
int SplitString(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& list);
// The text before the first blank; the whole text when there is none.
std::wstring FirstWord(const std::wstring& text);
// Every blank becomes U+00A0, except in the first position.
std::wstring ToNonBreakingSpaces(const std::wstring& text);
// The compatibility decomposition reduced to characters 1-127: accents go, other characters vanish.
std::wstring ToAscii(const std::wstring& text);
// Unicode compatibility decomposition (NFKD); "" when it fails.
std::wstring NormalizeKD(const std::wstring& text);
// The file version of an executable as "major.minor(3 digits).build.revision(4 digits)",
// for example "2.015.300.0007"; "0.0.0.0" when the file or its version block is missing.
std::wstring GetFileVersionString(const std::wstring& path);

}  // namespace util
