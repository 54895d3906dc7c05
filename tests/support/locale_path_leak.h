// Include in exactly one source of a test program that reads locales through LOCPATH.
// glibc's newlocale loses its copy of the LOCPATH list on every call (only when LOCPATH is set,
// which only tests do); LeakSanitizer is told to ignore that allocation.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\nleak:__argz_create_sep\n"; }
