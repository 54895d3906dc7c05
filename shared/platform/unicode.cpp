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

std::string PrintableText(std::string_view utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  auto escape = [&](unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        escape(b);
      } else if (b == '\\') {
        out += "\\\\";
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    // The length of a well-formed sequence starting here, 0 when it is not one.
    size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length && i + length <= utf8.size()) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      const unsigned lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
      const unsigned hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
      bool ok = b1 >= lo && b1 <= hi;
      for (size_t k = 2; ok && k < length; ++k) {
        const auto c = static_cast<unsigned char>(utf8[i + k]);
        ok = c >= 0x80 && c <= 0xBF;
      }
      // U+0080..U+009F are the C1 controls (CSI among them).
      if (ok && !(b == 0xC2 && b1 <= 0x9F)) {
        out.append(utf8.substr(i, length));
        i += length;
        continue;
      }
    }
    escape(b);
    ++i;
  }
  return out;
}

}  // namespace platform
