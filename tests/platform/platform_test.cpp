/*
 * Covers the basic helpers of the platform layer: text conversion, the mapping of Windows paths
 * below a root folder, and the checks for administrator rights and write access. VOSTREL_ROOT and
 * VOSTREL_ADMIN steer the last three, and the expectations that depend on the real user compare
 * with geteuid, so the tests hold for root and for an ordinary user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Platform, Utf8RoundTripAndInvalidBytes) {
  // One character for each UTF-8 length, from one to four bytes.
  const std::wstring text = L"a\u00e9\u20ac\U0001F600";
  EXPECT_EQ(platform::ToUtf8(text), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
  // The literal is split because a hex escape takes as many digits as follow: "\xffb" would be
  // read as one character.
  EXPECT_EQ(platform::FromUtf8("a\xff" "b"), L"a\uFFFDb");
  EXPECT_EQ(platform::FromUtf8("\xc3"), L"\uFFFD");           // cut short
  EXPECT_EQ(platform::FromUtf8("\xc0\xaf"), L"\uFFFD");       // overlong "/"
  // A lone surrogate has no UTF-8 form, so it becomes the bytes of U+FFFD.
  EXPECT_EQ(platform::ToUtf8(std::wstring(1, wchar_t(0xD800))), "\xef\xbf\xbd");
}

TEST(Platform, MachineRootAndMappedPaths) {
  {
    testsupport::ScopedEnv root("VOSTREL_ROOT", nullptr);
    EXPECT_EQ(platform::MachineRoot(), L"/var/lib/vostrel");
  }
  testsupport::ScopedEnv root("VOSTREL_ROOT", "/tmp/m");
  EXPECT_EQ(platform::CommonAppDataFolder(), L"/tmp/m/c/ProgramData");
  // The drive letter becomes a lower-case folder below the root, and the rest keeps its case. A
  // path without a drive, as in the last check, only has its backslashes turned and gets no root.
  EXPECT_EQ(platform::MapWindowsPath(L"C:\\Users\\Public\\Desktop\\A.lnk"), L"/tmp/m/c/Users/Public/Desktop/A.lnk");
  EXPECT_EQ(platform::MapWindowsPath(L"c:"), L"/tmp/m/c");
  EXPECT_EQ(platform::MapWindowsPath(L"rel\\dir"), L"rel/dir");
}

TEST(Platform, AdministratorFollowsOverrideThenEffectiveUser) {
  {
    testsupport::ScopedEnv admin("VOSTREL_ADMIN", "0");
    EXPECT_FALSE(platform::IsAdministrator());
  }
  {
    testsupport::ScopedEnv admin("VOSTREL_ADMIN", "1");
    EXPECT_TRUE(platform::IsAdministrator());
  }
  testsupport::ScopedEnv admin("VOSTREL_ADMIN", nullptr);
  EXPECT_EQ(platform::IsAdministrator(), ::geteuid() == 0);
}

TEST(Platform, WriteAccessTest) {
  testsupport::TempDir dir;
  const fs::path open = dir.path() / "open";
  const fs::path closed = dir.path() / "closed";
  fs::create_directory(open);
  fs::create_directory(closed);
  // The modes are set explicitly because the umask may take bits away when a folder is created.
  // "closed" becomes 0755, writable by its owner alone.
  fs::permissions(open, fs::perms::all);
  fs::permissions(closed, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                              fs::perms::group_exec | fs::perms::others_exec);

  testsupport::ScopedEnv admin("VOSTREL_ADMIN", "0");
  EXPECT_TRUE(platform::CanWrite(open.wstring()));
  EXPECT_FALSE(platform::CanWrite((dir.path() / "missing").wstring()));
  // As root the override takes away the bypass; as an ordinary user the owner may write.
  EXPECT_EQ(platform::CanWrite(closed.wstring()), ::geteuid() != 0);
  if (::geteuid() == 0) {
    // Hides the outer "0" for this block, so root counts as administrator again and the folder's
    // mode no longer stops it.
    testsupport::ScopedEnv asAdmin("VOSTREL_ADMIN", nullptr);
    EXPECT_TRUE(platform::CanWrite(closed.wstring()));
  }
}

TEST(Platform, NeverWine) { EXPECT_FALSE(platform::WineVersion().has_value()); }

}  // namespace
