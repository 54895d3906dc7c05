// Case mapping and Unicode normalisation, answered by the C library and GLib.
// See docs/platform.md, "Text".
#pragma once

#include <string>

namespace platform {

// One character to one character in the C.UTF-8 locale: a character without a single-character
// mapping stays as it is.
wchar_t UpperChar(wchar_t c);
wchar_t LowerChar(wchar_t c);
// Whether the character is a letter or a digit of any script.
bool IsAlphaNumeric(wchar_t c);

// The compatibility decomposition (NFKD) of the text; "" when it fails.
std::wstring NormalizeKD(const std::wstring& text);

}  // namespace platform
