#include "platform/numeric_settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

// A French locale compiled into a folder of the test's own: its thousands separator is U+202F,
// outside ASCII, so the conversion from the locale's bytes shows.
// Reads the separator in a child process with the given environment: glibc keeps what it loads
// from LOCPATH for the life of the process, which the leak checker would report at exit.
std::wstring SeparatorWith(const char* locpath, const char* lcAll, const char* lcNumeric, const char* lang) {
  int fds[2];
  if (::pipe(fds) != 0) return L"<pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::setenv("LOCPATH", locpath, 1);
    const std::pair<const char*, const char*> vars[] = {{"LC_ALL", lcAll}, {"LC_NUMERIC", lcNumeric}, {"LANG", lang}};
    for (const auto& [name, value] : vars) {
      if (value)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    }
    const std::wstring separator = platform::ReadNumericThousandsSeparator();
    const ssize_t written = ::write(fds[1], separator.data(), separator.size() * sizeof(wchar_t));
    ::_exit(written < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  std::wstring separator;
  wchar_t c;
  while (::read(fds[0], &c, sizeof c) == static_cast<ssize_t>(sizeof c)) separator.push_back(c);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return separator;
}

class NumericSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command =
        "localedef -i fr_FR -f UTF-8 '" + dir_.path().string() + "/fr_FR.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build fr_FR here";
  }
  testsupport::TempDir dir_;
};

TEST_F(NumericSettings, SeparatorOfTheLocaleTheEnvironmentNames) {
  struct Case {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    std::wstring separator;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", nullptr, nullptr, L"\u202f"}, {nullptr, "fr_FR.UTF-8", "C", L"\u202f"},
      {nullptr, nullptr, "fr_FR.UTF-8", L"\u202f"}, {nullptr, "C", "fr_FR.UTF-8", L""},
      {"C", "fr_FR.UTF-8", nullptr, L""},           {"xx_NOWHERE.UTF-8", nullptr, nullptr, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeparatorWith(dir_.path().c_str(), c.lcAll, c.lcNumeric, c.lang), c.separator)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
