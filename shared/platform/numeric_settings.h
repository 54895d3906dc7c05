// The user's numeric settings, as far as the system uses them. See docs/platform.md,
// "Numeric settings".
#pragma once

#include <string>

namespace platform {

// The thousands separator of the numeric locale the environment names (LC_ALL, LC_NUMERIC,
// LANG, the first one set). Empty when that locale has none (C, POSIX) or is not installed.
std::wstring ReadNumericThousandsSeparator();

}  // namespace platform
