#include "platform/numeric_settings.h"

#include <cstdlib>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {

const char* NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

}  // namespace

std::wstring ReadNumericThousandsSeparator() {
  // The separator's bytes are in the locale's own character set, so both parts come from it.
  locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, NumericLocaleName(), static_cast<locale_t>(0));
  if (!locale) return std::wstring();
  const char* bytes = nl_langinfo_l(THOUSEP, locale);
  std::wstring separator;
  if (bytes && *bytes) {
    const locale_t previous = uselocale(locale);
    std::mbstate_t state{};
    const char* p = bytes;
    wchar_t buffer[8] = {};
    const size_t n = std::mbsrtowcs(buffer, &p, 7, &state);
    if (n != static_cast<size_t>(-1)) separator.assign(buffer, n);
    uselocale(previous);
  }
  freelocale(locale);
  return separator;
}

}  // namespace platform
