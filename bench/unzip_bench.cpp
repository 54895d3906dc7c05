// Unpacking update archives next to `unzip -q -o` on the same archive, each into a fresh folder,
// the two times compared as a ratio: about 200 MB in 5,000 files; one file nested deep (a few tens
// of kilobytes that must not hold an install for minutes), where each depth is also compared with
// half of it, since doubling the depth should double the time, no more (unzip cannot make paths
// past 4 KiB, so the deepest runs only against ours); and 100,000 small entries. Then an archive of
// about 50 MB of names 2,000 folders deep, each its own way down, whose last name repeats the
// first: our refusal, which comes once every name has been checked, against `unzip -l` listing it.
// Last, the peak memory of our reading of each shape up to such a refusal against `unzip -l`'s,
// also as a multiple of the archive's central directory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <wx/init.h>

#include "engine/archive.h"
#include "platform/platform.h"
#include "bench_main.h"
#include "../tests/support/stored_zip.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 5000;
constexpr size_t kFileSize = 40 * 1024;
constexpr int kSmallEntries = 100000;
const int kDepths[] = {1000, 2000, 4000, 8000};
// About 25 MB of central directory: names 2,000 folders deep (unzip lists names up to 4 KiB).
constexpr int kDeepNames = 6200;
constexpr int kDeepNameDepth = 2000;

fs::path& WorkFolder() {
  static fs::path folder;
  return folder;
}

// Text-like data that deflates to roughly a third, as program files and resources do.
void MakeArchive(const fs::path& work) {
  std::mt19937 random(12345);
  const std::vector<std::string> words = {"ledger", "invoice", "total", "account", "vostrel", "update", "module",
                                          "client", "balance", "report", "0x", "\n", " ", "=", ";", "{", "}"};
  const fs::path source = work / "source";
  std::string data;
  for (int i = 0; i < kFiles; ++i) {
    data.clear();
    while (data.size() < kFileSize) {
      if (random() % 4 == 0) {
        for (int k = 0; k < 8; ++k) data += static_cast<char>(random() % 256);
      } else {
        data += words[random() % words.size()];
      }
    }
    data.resize(kFileSize);
    const fs::path file = source / ("dir" + std::to_string(i % 50)) / ("sub" + std::to_string(i % 7)) / ("file" + std::to_string(i) + ".dat");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  const std::string command = "cd '" + source.string() + "' && zip -q -r '" + (work / "update.zip").string() + "' .";
  if (std::system(command.c_str()) != 0) std::abort();
  fs::remove_all(source);
}

void FreshTarget(const fs::path& target) {
  std::error_code ec;
  fs::remove_all(target, ec);
  fs::create_directories(target);
  ::sync();
}

void BM_UnzipArchive(benchmark::State& state) {
  const fs::path archive = WorkFolder() / "update.zip";
  const fs::path target = WorkFolder() / "target";
  for (auto _ : state) {
    state.PauseTiming();
    FreshTarget(target);
    state.ResumeTiming();
    if (!UnzipArchive(archive.wstring(), target.wstring())) state.SkipWithError("unpack failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
}

bool RunUnzip(const fs::path& archive, const fs::path& target) {
  std::vector<std::string> args = {"unzip", "-q", "-o", archive.string(), "-d", target.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  return ::posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) == 0 && ::waitpid(pid, &status, 0) == pid &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_UnzipTool(benchmark::State& state) {
  const fs::path archive = WorkFolder() / "update.zip";
  const fs::path target = WorkFolder() / "target";
  for (auto _ : state) {
    state.PauseTiming();
    FreshTarget(target);
    state.ResumeTiming();
    if (!RunUnzip(archive, target)) state.SkipWithError("unzip failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
}

// A ZIP of stored entries written byte by byte. Returns the size of its central directory.
size_t WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto [out, directory] = stored_zip::Make(entries);
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
  return directory;
}

fs::path DeepArchive(int depth) { return WorkFolder() / ("deep" + std::to_string(depth) + ".zip"); }
fs::path SmallArchive() { return WorkFolder() / "small.zip"; }
fs::path DeepNamesArchive() { return WorkFolder() / "deep-names.zip"; }
// The same entries with the first repeated at the end: read whole, then refused.
fs::path Repeated(const fs::path& archive) { return fs::path(archive).replace_extension(".repeated.zip"); }

// Central directory sizes, by archive.
std::map<fs::path, size_t>& DirectorySizes() {
  static std::map<fs::path, size_t> sizes;
  return sizes;
}

// Writes the archive, and the same with its first entry repeated at the end.
void WriteBoth(const fs::path& archive, std::vector<std::pair<std::string, std::string>>& entries) {
  DirectorySizes()[archive] = WriteZip(archive, entries);
  entries.push_back(entries.front());
  DirectorySizes()[Repeated(archive)] = WriteZip(Repeated(archive), entries);
  entries.pop_back();
}

void MakeShapedArchives() {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const int depth : kDepths) {
    std::string name;
    for (int i = 0; i < depth; ++i) name += "d/";
    entries = {{name + "file.txt", "deep"}};
    WriteBoth(DeepArchive(depth), entries);
  }
  entries.clear();
  for (int i = 0; i < kSmallEntries; ++i)
    entries.emplace_back("dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".txt", "entry " + std::to_string(i));
  WriteBoth(SmallArchive(), entries);
  entries.clear();
  std::string deep;
  for (int i = 0; i < kDeepNameDepth; ++i) deep += "d/";
  for (int i = 0; i < kDeepNames; ++i) entries.emplace_back(std::to_string(100000 + i) + "/" + deep + "f", "x");
  WriteBoth(DeepNamesArchive(), entries);
}

// The refusal of an archive whose last entry repeats the first, which comes only after every name
// has been checked, before anything is written.
bool RefusesRepeated(const fs::path& archive, const fs::path& target, std::string* error) {
  const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + target.string();
    return false;
  }
  std::vector<UnpackedEntry> unpacked;
  std::string why;
  const bool unpackedAll = UnpackArchiveAt(archive.string(), fd, target.string(), &unpacked, &why);
  ::close(fd);
  if (unpackedAll) *error = "an archive that repeats a name was unpacked";
  else if (why.find("names the same file as entry 1") == std::string::npos) *error = "refused for another reason: " + why;
  return !unpackedAll && error->empty();
}

// Runs a program with its output thrown away; whether it exited 0.
bool RunQuiet(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  const bool ok = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                  ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  ::posix_spawn_file_actions_destroy(&actions);
  return ok;
}

// The same, through the small program that measures its peak resident memory, in bytes.
bool RunMeasured(std::vector<std::string> args, size_t* peak) {
  const fs::path figure = WorkFolder() / "peak.txt";
  args.insert(args.begin(), {VOSTREL_PEAK_MEMORY, figure.string()});
  const bool ok = RunQuiet(args);
  unsigned long long bytes = 0;
  std::ifstream(figure) >> bytes;
  *peak = static_cast<size_t>(bytes);
  return ok && bytes > 0;
}

// Installs the archives into a fresh folder, with ours or with unzip.
void Unpack(benchmark::State& state, const std::vector<fs::path>& archives, bool ours) {
  const fs::path target = WorkFolder() / "target";
  for (auto _ : state) {
    state.PauseTiming();
    FreshTarget(target);
    state.ResumeTiming();
    for (const auto& archive : archives) {
      std::wstring error;
      if (ours ? !InstallArchive(archive.wstring(), target.wstring(), ArchiveInstall(), &error) : !RunUnzip(archive, target)) {
        state.SkipWithError(ours ? ("unpack failed: " + platform::ToUtf8(error)).c_str() : "unzip failed");
        break;
      }
    }
  }
  std::error_code ec;
  fs::remove_all(target, ec);
}

void BM_DeepNamesOurs(benchmark::State& state) {
  const fs::path target = WorkFolder() / "target";
  FreshTarget(target);
  for (auto _ : state) {
    std::string error;
    if (!RefusesRepeated(Repeated(DeepNamesArchive()), target, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(target, ec);
}

void BM_DeepNamesList(benchmark::State& state) {
  for (auto _ : state) {
    if (!RunQuiet({"unzip", "-l", Repeated(DeepNamesArchive()).string()})) state.SkipWithError("unzip -l failed");
  }
}

void RegisterShapes() {
  for (const int depth : kDepths) {
    const std::vector<fs::path> archive = {DeepArchive(depth)};
    benchmark::RegisterBenchmark(("BM_DeepOurs" + std::to_string(depth)).c_str(),
                                 [archive](benchmark::State& s) { Unpack(s, archive, true); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    if (depth > 2000) continue;  // past 4 KiB of path unzip fails
    benchmark::RegisterBenchmark(("BM_DeepUnzip" + std::to_string(depth)).c_str(),
                                 [archive](benchmark::State& s) { Unpack(s, archive, false); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  }
  const std::vector<fs::path> small = {SmallArchive()};
  benchmark::RegisterBenchmark("BM_SmallOurs", [small](benchmark::State& s) { Unpack(s, small, true); })
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  benchmark::RegisterBenchmark("BM_SmallUnzip", [small](benchmark::State& s) { Unpack(s, small, false); })
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  benchmark::RegisterBenchmark("BM_DeepNamesOurs", BM_DeepNamesOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  benchmark::RegisterBenchmark("BM_DeepNamesList", BM_DeepNamesList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

std::string Megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

// Peak memory of our reading of an archive up to its refusal (this program again, in the mode
// below) against `unzip -l` listing it, each a process of its own. unzip lists as it reads and
// holds next to nothing; ours checks the whole directory before anything is written, so it is
// also given as a multiple of the archive's central directory, past what the same process holds
// for an archive of two small files, and that multiple is the bound that matters.
int ComparePeakMemory() {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const fs::path target = WorkFolder() / "target";
  FreshTarget(target);
  const fs::path tiny = WorkFolder() / "tiny.zip";
  std::vector<std::pair<std::string, std::string>> two = {{"file.txt", "tiny"}, {"other.txt", "tiny"}};
  WriteBoth(tiny, two);
  const auto ours = [&](const fs::path& archive, size_t* peak) {
    return RunMeasured({self, "--refuse", Repeated(archive).string(), target.string()}, peak);
  };
  size_t base = 0;
  if (!ours(tiny, &base)) {
    std::printf("%-32s failed: the refusal of two small files\n", "peak memory");
    return 1;
  }
  struct Shape {
    const char* what;
    fs::path archive;
    double goal;  // ours over unzip's
    double perDirectory;  // ours past the base over the directory; 0 where the directory is too small to tell
  };
  const std::vector<Shape> shapes = {
      {"memory: 100,000 small entries", SmallArchive(), 25, 8},
      {"memory: 2,000 levels deep", DeepArchive(2000), 8, 0},
      {"memory: 50 MB of deep names", DeepNamesArchive(), 50, 8},
  };
  int code = 0;
  for (const auto& shape : shapes) {
    size_t mine = 0, theirs = 0;
    const bool ran = ours(shape.archive, &mine);
    if (!ran || !RunMeasured({"unzip", "-l", Repeated(shape.archive).string()}, &theirs)) {
      std::printf("%-32s failed: %s\n", shape.what, ran ? "unzip failed" : "our run failed");
      code = 1;
      continue;
    }
    const double ratio = double(mine) / double(theirs);
    const double directory = double(DirectorySizes()[Repeated(shape.archive)]);
    const double multiple = (double(mine) - double(base)) / directory;
    const bool met = ratio <= shape.goal && (shape.perDirectory <= 0 || multiple <= shape.perDirectory);
    std::string more;
    if (shape.perDirectory > 0) {
      char text[128];
      std::snprintf(text, sizeof text, "; past the base %.1f times its %s directory (goal <= %.0f)", multiple,
                    Megabytes(directory).c_str(), shape.perDirectory);
      more = text;
    }
    std::printf("%-32s ours %10s  reference %10s  ratio %5.2f  goal <= %.2f%s  %s\n", shape.what,
                Megabytes(double(mine)).c_str(), Megabytes(double(theirs)).c_str(), ratio, shape.goal, more.c_str(),
                met ? "met" : "MISSED");
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(target, ec);
  return code;
}

BENCHMARK(BM_UnzipArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 1;
  // The measured process of ComparePeakMemory.
  if (argc == 4 && std::string(argv[1]) == "--refuse") {
    std::string error;
    return RefusesRepeated(argv[2], argv[3], &error) ? 0 : 1;
  }
  std::string pattern = (fs::temp_directory_path() / "vostrel-bench-unzip-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  WorkFolder() = pattern;
  MakeArchive(WorkFolder());
  MakeShapedArchives();
  RegisterShapes();
  const int code = bench::Main(argc, argv,
                               {{"unpacking 200 MB in 5,000 files", "BM_UnzipArchive", "BM_UnzipTool", 1 / 0.8},
                                // Each file of an install is staged, synced and renamed into place.
                                {"1,000 levels deep", "BM_DeepOurs1000", "BM_DeepUnzip1000", 4},
                                {"2,000 levels deep", "BM_DeepOurs2000", "BM_DeepUnzip2000", 4},
                                {"2,000 levels against 1,000", "BM_DeepOurs2000", "BM_DeepOurs1000", 2.5},
                                {"4,000 levels against 2,000", "BM_DeepOurs4000", "BM_DeepOurs2000", 2.5},
                                {"8,000 levels against 4,000", "BM_DeepOurs8000", "BM_DeepOurs4000", 2.5},
                                {"100,000 small entries", "BM_SmallOurs", "BM_SmallUnzip", 4},
                                // All the checks a refusal on the directory alone needs, beside a listing.
                                {"50 MB of deep names refused", "BM_DeepNamesOurs", "BM_DeepNamesList", 15}});
  const int memory = ComparePeakMemory();
  std::error_code ec;
  fs::remove_all(WorkFolder(), ec);
  return code != 0 ? code : memory;
}
