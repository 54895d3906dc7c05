// The user's numeric settings, as far as the system uses them. See docs/platform.md,
// "Numeric settings".
#pragma once

#include <string>

namespace platform {

// The thousands separator of the numeric locale the environment names (LC_ALL, LC_NUMERIC,
// LANG), read like the money settings. Empty when that locale has none (C, POSIX) or is not
// installed.
std::wstring ReadNumericThousandsSeparator();

}  // namespace platform
