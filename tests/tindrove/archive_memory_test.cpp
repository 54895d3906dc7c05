// What the archive reader holds while it checks an archive: bounded by the archive's central
// directory, however deep the names nest. Measured as the peak of the bytes allocated, through
// the sanitizer allocator's hooks (the test build's).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/archive.h"
#include "stored_zip.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define VOSTREL_ALLOCATOR_HOOKS 1
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace {

#ifdef VOSTREL_ALLOCATOR_HOOKS
std::atomic<int64_t> allocated{0}, highest{0};

void OnMalloc(const volatile void*, size_t size) {
  const int64_t now = allocated += static_cast<int64_t>(size);
  for (int64_t top = highest.load(); now > top && !highest.compare_exchange_weak(top, now);) {
  }
}

void OnFree(const volatile void* p) { allocated -= static_cast<int64_t>(__sanitizer_get_allocated_size(p)); }
#endif

// The most `body` had allocated at once beyond what was allocated when it began, or -1 where
// the allocator cannot say.
int64_t PeakAllocated(const std::function<void()>& body) {
#ifdef VOSTREL_ALLOCATOR_HOOKS
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  if (!installed) return -1;
  const int64_t start = allocated.load();
  highest = start;
  body();
  return highest.load() - start;
#else
  body();
  return -1;
#endif
}

std::string Deep(int depth) {
  std::string path;
  for (int i = 0; i < depth; ++i) path += "d/";
  return path;
}

TEST(ArchiveMemory, TheReaderHoldsAFewTimesItsDirectoryHoweverDeepTheNames) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string refusal;  // what follows the archive's name; empty: it unpacks
  };
  std::vector<Case> cases;
  {
    // Each name its own way down, 2,000 folders deep; the last entry repeats the first, so the
    // refusal comes only once every name has been through the checks.
    Case deep{"120 names 2,000 folders deep, each its own way", {}, ""};
    for (int i = 0; i < 120; ++i) deep.entries.emplace_back("n" + std::to_string(i) + "/" + Deep(2000) + "f.txt", "x");
    deep.entries.push_back(deep.entries.front());
    deep.refusal = " cannot be installed: entry 121 \"" + deep.entries.front().first +
                   "\" names the same file as entry 1 \"" + deep.entries.front().first + "\"";
    cases.push_back(std::move(deep));
  }
  {
    // Names that share their way down and part at every depth, unpacked.
    Case shared{"300 names along one way 600 folders deep", {}, ""};
    for (int i = 0; i < 300; ++i) shared.entries.emplace_back(Deep(2 * i) + "f" + std::to_string(i) + ".txt", "x");
    cases.push_back(std::move(shared));
  }
  {
    Case many{"20,000 short names", {}, ""};
    for (int i = 0; i < 20000; ++i)
      many.entries.emplace_back("dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".txt", "x");
    many.entries.emplace_back("dir5", "a file where a folder is");
    many.refusal = " cannot be installed: entry 20001 \"dir5\" puts a file where entry 6 \"dir5/file5.txt\" puts a folder";
    cases.push_back(std::move(many));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const auto [zip, directory] = stored_zip::Make(c.entries);
    const std::string archive = dir.Write("update.zip", zip).string();
    const std::string target = dir.Write("target/.keep", "").parent_path().string();
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool unpacked = false;
    std::string why;
    const int64_t peak = PeakAllocated([&] {
      std::vector<UnpackedEntry> made;
      unpacked = UnpackArchiveAt(archive, fd, target, &made, &why);
    });
    ::close(fd);
    if (c.refusal.empty()) {
      EXPECT_TRUE(unpacked) << why;
    } else {
      EXPECT_FALSE(unpacked);
      EXPECT_EQ(why, archive + c.refusal);
    }
    if (peak < 0) GTEST_SKIP() << "the allocator cannot count its bytes in this build (the sanitizer build's can)";
    // The buffers an unpack copies through are the same for every archive.
    const int64_t buffers = 2 * 256 * 1024 + 128 * 1024;
    std::printf("%s: directory %zu bytes, peak %lld bytes allocated (%.1f times the directory past the buffers)\n",
                c.what, directory, static_cast<long long>(peak), double(peak - buffers) / double(directory));
    EXPECT_LE(peak, 8 * static_cast<int64_t>(directory) + buffers);
  }
}

}  // namespace
