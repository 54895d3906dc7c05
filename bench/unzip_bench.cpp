// Unpacking update archives next to `unzip -q -o` on the same archive, each into a fresh folder,
// the two times compared as a ratio: about 200 MB in 5,000 files; one file nested deep (a few tens
// of kilobytes that must not hold an install for minutes), where each depth is also compared with
// half of it, since doubling the depth should double the time, no more (unzip cannot make paths
// past 4 KiB, so the deepest runs only against ours); and 100,000 small entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 5000;
constexpr size_t kFileSize = 40 * 1024;
constexpr int kSmallEntries = 100000;
const int kDepths[] = {1000, 2000, 4000, 8000};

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

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (const unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A ZIP of stored entries, made on Unix with mode 0644, written byte by byte.
void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, central;
  for (const auto& [name, data] : entries) {
    const uint32_t crc = Crc32(data);
    const size_t offset = out.size();
    Put(out, 0x04034b50, 4); Put(out, 20, 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 4);
    Put(out, crc, 4); Put(out, data.size(), 4); Put(out, data.size(), 4); Put(out, name.size(), 2); Put(out, 0, 2);
    out += name + data;
    Put(central, 0x02014b50, 4); Put(central, (3 << 8) | 20, 2); Put(central, 20, 2); Put(central, 0, 2);
    Put(central, 0, 2); Put(central, 0, 4); Put(central, crc, 4); Put(central, data.size(), 4);
    Put(central, data.size(), 4); Put(central, name.size(), 2); Put(central, 0, 2); Put(central, 0, 2);
    Put(central, 0, 2); Put(central, 0, 2); Put(central, uint64_t(0100644) << 16, 4); Put(central, offset, 4);
    central += name;
  }
  const size_t dirOffset = out.size();
  out += central;
  uint64_t count = entries.size();
  if (count > 0xFFFF) {
    // More entries than a plain end record counts: ZIP64 end record and locator.
    const size_t record = out.size();
    Put(out, 0x06064b50, 4); Put(out, 44, 8); Put(out, 45, 2); Put(out, 45, 2); Put(out, 0, 4); Put(out, 0, 4);
    Put(out, count, 8); Put(out, count, 8); Put(out, central.size(), 8); Put(out, dirOffset, 8);
    Put(out, 0x07064b50, 4); Put(out, 0, 4); Put(out, record, 8); Put(out, 1, 4);
    count = 0xFFFF;
  }
  Put(out, 0x06054b50, 4); Put(out, 0, 4); Put(out, count, 2); Put(out, count, 2);
  Put(out, central.size(), 4); Put(out, dirOffset, 4); Put(out, 0, 2);
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

fs::path DeepArchive(int depth) { return WorkFolder() / ("deep" + std::to_string(depth) + ".zip"); }
fs::path SmallArchive() { return WorkFolder() / "small.zip"; }

void MakeShapedArchives() {
  for (const int depth : kDepths) {
    std::string name;
    for (int i = 0; i < depth; ++i) name += "d/";
    WriteZip(DeepArchive(depth), {{name + "file.txt", "deep"}});
  }
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < kSmallEntries; ++i)
    entries.emplace_back("dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".txt", "entry " + std::to_string(i));
  WriteZip(SmallArchive(), entries);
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
}

BENCHMARK(BM_UnzipArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 1;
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
                                {"100,000 small entries", "BM_SmallOurs", "BM_SmallUnzip", 4}});
  fs::remove_all(WorkFolder());
  return code;
}
