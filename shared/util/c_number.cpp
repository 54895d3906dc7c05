/*
 * Converts between wide text and numbers without regard to the user's locale. The integer readers
 * parse by hand and need no locale at all, while CToDouble and CFormat lean on the C library with
 * one shared "C" locale object. The readers stop at the first character that does not fit and
 * ignore the rest, and they take null as 0.
 */
#include "util/c_number.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <vector>

namespace util {

namespace {

// Never freed: may be used until the process ends.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// uselocale switches the calling thread only, so other threads keep their locale while this one
// formats.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

int CToInt(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* p = text;
  while (*p == L' ' || (*p >= L'\t' && *p <= L'\r')) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  long long value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + (*p - L'0');
    // Held at INT_MAX + 1 after each digit, so long input cannot overflow the long long. That one
    // extra step lets "-2147483648" come out as INT_MIN, while the same digits without the minus
    // give INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int CHexToInt(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* p = text;
  while (*p == L' ' || (*p >= L'\t' && *p <= L'\r')) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) p += 2;
  uint32_t value = 0;
  for (;; ++p) {
    uint32_t digit;
    if (*p >= L'0' && *p <= L'9') digit = *p - L'0';
    else if (*p >= L'a' && *p <= L'f') digit = *p - L'a' + 10;
    else if (*p >= L'A' && *p <= L'F') digit = *p - L'A' + 10;
    else break;
    value = value << 4 | digit;
  }
  // Negated as unsigned, where wrapping is defined: "-1" becomes 0xFFFFFFFF, which is -1 as an
  // int.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

double CToDouble(const wchar_t* text) {
  if (!text) return 0.0;
  return wcstod_l(text, nullptr, CLocale());
}

std::wstring CFormat(const wchar_t* format, ...) {
  CLocaleScope scope;
  std::vector<wchar_t> buffer(64);
  for (;;) {
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // A negative result may mean only that the buffer was too small, and it does not tell the size
    // needed, so the buffer grows fourfold and the arguments are started again.
    if (n >= 0 && static_cast<size_t>(n) < buffer.size()) return std::wstring(buffer.data(), n);
    if (buffer.size() > (1u << 24)) return L"";  // a format that cannot be printed
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace util
