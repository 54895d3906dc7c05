// Installing archives of awkward shapes, next to `unzip -q -o` on the same archive: one file
// nested deep (a few tens of kilobytes that must not hold an install for minutes) and 100,000
// small entries. Each depth is also compared with half of it: doubling the depth should double
// the time, no more (unzip cannot make paths past 4 KiB, so the deepest run only against ours).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <wx/init.h>

#include "engine/archive.h"
#include "bench_main.h"

// Writes its own ZIP files into a temporary folder, registers one benchmark per archive and
// unpacker, and hands their names to bench::Main, which times them in pairs. main sets WorkFolder
// first, because MakeArchives and Register both build their archive paths from it. Unpack empties
// one shared target folder before each pass and fills it through UnzipArchive or a child unzip
// process.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSmallEntries = 100000;
const int kDepths[] = {1000, 2000, 4000, 8000};

fs::path& WorkFolder() {
  static fs::path folder;
  return folder;
}

// Bitwise CRC-32 as ZIP stores it. 0 - (crc & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in only when a 1 is shifted out. Empty data gives 0.
uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (const unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Appends the low bytes of value, least significant first, as ZIP fields need: Put(out,
// 0x04034b50, 4) writes 50 4B 03 04. Higher bytes are dropped silently, so the width must fit the
// value.
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A ZIP of stored entries, made on Unix with mode 0644, written byte by byte.
void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, central;
  for (const auto& [name, data] : entries) {
    const uint32_t crc = Crc32(data);
    // Taken before the local header is appended, since the central directory entry must point at
    // the header's first byte.
    const size_t offset = out.size();
    Put(out, 0x04034b50, 4); Put(out, 20, 2); Put(out, 0, 2); Put(out, 0, 2); Put(out, 0, 4);
    Put(out, crc, 4); Put(out, data.size(), 4); Put(out, data.size(), 4); Put(out, name.size(), 2); Put(out, 0, 2);
    out += name + data;
    Put(central, 0x02014b50, 4); Put(central, (3 << 8) | 20, 2); Put(central, 20, 2); Put(central, 0, 2);
    Put(central, 0, 2); Put(central, 0, 4); Put(central, crc, 4); Put(central, data.size(), 4);
    Put(central, data.size(), 4); Put(central, name.size(), 2); Put(central, 0, 2); Put(central, 0, 2);
    // The cast keeps the shift out of int: 0100644 is 33188, and shifted by 16 it is 2175008768,
    // above the largest 32-bit int. The upper half of this field carries the Unix mode.
    Put(central, 0, 2); Put(central, 0, 2); Put(central, uint64_t(0100644) << 16, 4); Put(central, offset, 4);
    central += name;
  }
  const size_t dirOffset = out.size();
  out += central;
  uint64_t count = entries.size();
  if (count > 0xFFFF) {
    // More entries than a plain end record counts: ZIP64 end record and locator.
    const size_t record = out.size();
    // 44 is the size of what follows that field in the record: 2 + 2 + 4 + 4 bytes and four fields
    // of 8.
    Put(out, 0x06064b50, 4); Put(out, 44, 8); Put(out, 45, 2); Put(out, 45, 2); Put(out, 0, 4); Put(out, 0, 4);
    Put(out, count, 8); Put(out, count, 8); Put(out, central.size(), 8); Put(out, dirOffset, 8);
    Put(out, 0x07064b50, 4); Put(out, 0, 4); Put(out, record, 8); Put(out, 1, 4);
    // The largest value of the 2-byte count tells a reader to take the real count from the ZIP64
    // record.
    count = 0xFFFF;
  }
  Put(out, 0x06054b50, 4); Put(out, 0, 4); Put(out, count, 2); Put(out, count, 2);
  Put(out, central.size(), 4); Put(out, dirOffset, 4); Put(out, 0, 2);
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

fs::path DeepArchive(int depth) { return WorkFolder() / ("deep" + std::to_string(depth) + ".zip"); }
fs::path SmallArchive() { return WorkFolder() / "small.zip"; }

void MakeArchives() {
  for (const int depth : kDepths) {
    std::string name;
    // 8000 levels give a name of 16008 bytes, which still fits the 2-byte name length. It is
    // stored twice, in the local header and in the central directory, so that archive is about 32
    // KB.
    for (int i = 0; i < depth; ++i) name += "d/";
    WriteZip(DeepArchive(depth), {{name + "file.txt", "deep"}});
  }
  std::vector<std::pair<std::string, std::string>> entries;
  // Spreads the files over 100 folders of 1000 each, with neighbours in different folders: entry
  // 12345 is dir45/file12345.txt.
  for (int i = 0; i < kSmallEntries; ++i)
    entries.emplace_back("dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".txt", "entry " + std::to_string(i));
  WriteZip(SmallArchive(), entries);
}

void FreshTarget(const fs::path& target) {
  // A failed removal is ignored here, while create_directories without an error code throws.
  std::error_code ec;
  fs::remove_all(target, ec);
  fs::create_directories(target);
  ::sync();
}

bool RunUnzip(const fs::path& archive, const fs::path& target) {
  std::vector<std::string> args = {"unzip", "-q", "-o", archive.string(), "-d", target.string()};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, so args must stay unchanged until the spawn; the
  // list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  // True only if the process started, was waited for and exited normally with code 0; an unzip
  // that ends with a warning code counts as failed.
  return ::posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) == 0 && ::waitpid(pid, &status, 0) == pid &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Installs the archives into a fresh folder, with ours or with unzip.
void Unpack(benchmark::State& state, const std::vector<fs::path>& archives, bool ours) {
  const fs::path target = WorkFolder() / "target";
  for (auto _ : state) {
    // Clearing the previous tree and flushing the disk stay outside the measured time.
    state.PauseTiming();
    FreshTarget(target);
    state.ResumeTiming();
    for (const auto& archive : archives) {
      const bool ok = ours ? UnzipArchive(archive.wstring(), target.wstring()) : RunUnzip(archive, target);
      if (!ok) state.SkipWithError(ours ? "unpack failed" : "unzip failed");
    }
  }
  state.PauseTiming();
  std::error_code ec;
  fs::remove_all(target, ec);
  state.ResumeTiming();
}

void Register() {
  // The lambdas copy the archive list, because they run long after this loop has ended. Each run
  // unpacks once; the repetition comes from the rounds in bench::Main.
  for (const int depth : kDepths) {
    const std::vector<fs::path> archive = {DeepArchive(depth)};
    benchmark::RegisterBenchmark(("BM_DeepOurs" + std::to_string(depth)).c_str(),
                                 [archive](benchmark::State& s) { Unpack(s, archive, true); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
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

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 1;
  // mkdtemp replaces the six X characters in place, so the string must be writable and afterwards
  // holds the real folder name.
  std::string pattern = (fs::temp_directory_path() / "vostrel-bench-shapes-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  WorkFolder() = pattern;
  MakeArchives();
  Register();
  // Twice the depth gives a ratio near 2 when the work is linear and near 4 when it is quadratic;
  // 2.5 separates the two and leaves room for noise.
  const int code = bench::Main(argc, argv,
                               {{"1,000 levels deep, beside unzip", "BM_DeepOurs1000", "BM_DeepUnzip1000", 1.5},
                                {"2,000 levels deep, beside unzip", "BM_DeepOurs2000", "BM_DeepUnzip2000", 1.5},
                                {"2,000 levels against 1,000", "BM_DeepOurs2000", "BM_DeepOurs1000", 2.5},
                                {"4,000 levels against 2,000", "BM_DeepOurs4000", "BM_DeepOurs2000", 2.5},
                                {"8,000 levels against 4,000", "BM_DeepOurs8000", "BM_DeepOurs4000", 2.5},
                                {"100,000 small entries", "BM_SmallOurs", "BM_SmallUnzip", 1.5}});
  fs::remove_all(WorkFolder());
  return code;
}
