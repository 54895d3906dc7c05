// Case mapping and Unicode normalisation, answered by the C library and GLib.
// See docs/platform.md, "Text".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// One character to one character in the C.UTF-8 locale: a character without a single-character
// mapping stays as it is.
wchar_t UpperChar(wchar_t c);
wchar_t LowerChar(wchar_t c);
// Whether the character is a letter or a digit of any script.
bool IsAlphaNumeric(wchar_t c);

// The compatibility decomposition (NFKD) of the text; "" when it fails.
std::wstring NormalizeKD(const std::wstring& text);

// UTF-8 text made safe to print on a terminal: control characters (C0, DEL, C1) and bytes that
// are not UTF-8 become "\xNN" escapes, and "\" becomes "\\", so a name from outside cannot
// send escape sequences to the user's terminal.
std::string PrintableText(std::string_view utf8);

}  // namespace platform
