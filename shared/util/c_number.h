// Numbers read and written in the C locale, whatever the user's locale says.
// Every number-to-text and text-to-number step of the system goes through these.
#pragma once

#include <string>

namespace util {

// Leading blanks, an optional sign and decimal digits; 0 when there are none.
// Saturates at the int range.
int CToInt(const wchar_t* text);
inline int CToInt(const std::wstring& text) { return CToInt(text.c_str()); }

// Leading blanks, an optional sign, an optional "0x" and hexadecimal digits, as scanf's "%x"
// reads them into 32 bits (wrapping); 0 when there are none.
int CHexToInt(const wchar_t* text);
inline int CHexToInt(const std::wstring& text) { return CHexToInt(text.c_str()); }

// The leading decimal number (strtod's syntax); 0 when there is none.
double CToDouble(const wchar_t* text);
inline double CToDouble(const std::wstring& text) { return CToDouble(text.c_str()); }

// printf-style formatting in the C locale, of any length.
std::wstring CFormat(const wchar_t* format, ...);

}  // namespace util
