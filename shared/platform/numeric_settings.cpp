#include "platform/numeric_settings.h"

#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace platform {

std::wstring ReadNumericThousandsSeparator() {
  // "" names the locale the environment gives LC_NUMERIC, as for the money settings; its bytes
  // are read in the character set of that same locale.
  locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (!locale) return std::wstring();
  const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_NUMERIC), locale);
  if (locale_t withCharset = newlocale(LC_CTYPE_MASK, name.c_str(), locale)) locale = withCharset;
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
