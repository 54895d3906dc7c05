// Fixed rules the values share: doubles read into integers, text measured and ordered as UTF-16,
// bytes read as UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace util {

// Truncated toward zero; out of range saturates at the int range, NaN gives 0. (INT_MAX is also
// an Int value's null marker.)
int SaturatingInt(double value);
int64_t SaturatingInt64(double value);

// The UTF-16 units of the text: a character above U+FFFF counts two.
int Utf16Length(const std::wstring& text);
// Ordinal order by UTF-16 code unit (which differs from code-point order above U+FFFF); an equal
// prefix makes the shorter text less. -1, 0 or 1.
int CompareUtf16(const std::wstring& a, const std::wstring& b);

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF); false, with the text
// empty, for anything else. NUL bytes are kept.
bool DecodeUtf8Strict(const unsigned char* bytes, int length, std::wstring* text);

}  // namespace util
