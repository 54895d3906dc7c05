#include "platform/unicode.h"

#include <glib.h>
#include <locale.h>
#include <wctype.h>

#include "platform/platform.h"

namespace platform {

namespace {

// Never freed: case mapping may run until the process ends. Without C.UTF-8 the plain C
// locale still maps ASCII.
locale_t Utf8Locale() {
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return locale;
}

}  // namespace

wchar_t UpperChar(wchar_t c) { return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), Utf8Locale())); }

wchar_t LowerChar(wchar_t c) { return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), Utf8Locale())); }

bool IsAlphaNumeric(wchar_t c) { return iswalnum_l(static_cast<wint_t>(c), Utf8Locale()) != 0; }

std::wstring NormalizeKD(const std::wstring& text) {
  // GLib stops at a NUL, so each stretch between NULs is normalised on its own.
  std::wstring result;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L'\0', start);
    const std::string stretch = ToUtf8(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (!stretch.empty()) {
      gchar* normal = g_utf8_normalize(stretch.data(), static_cast<gssize>(stretch.size()), G_NORMALIZE_NFKD);
      if (!normal) return L"";
      result += FromUtf8(normal);
      g_free(normal);
    }
    if (end == std::wstring::npos) return result;
    result += L'\0';
    start = end + 1;
  }
}

}  // namespace platform
