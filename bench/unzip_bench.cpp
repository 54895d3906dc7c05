// Unpacking an update archive of about 200 MB in 5,000 files, next to `unzip -q -o` on the same
// archive. Both write into a fresh folder each time; compare the two times as a ratio.
#include <benchmark/benchmark.h>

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
#include "bench_main.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 5000;
constexpr size_t kFileSize = 40 * 1024;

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

void BM_UnzipTool(benchmark::State& state) {
  const std::string archive = (WorkFolder() / "update.zip").string();
  const fs::path target = WorkFolder() / "target";
  for (auto _ : state) {
    state.PauseTiming();
    FreshTarget(target);
    std::vector<std::string> args = {"unzip", "-q", "-o", archive, "-d", target.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    state.ResumeTiming();
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("unzip failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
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
  const int code = bench::Main(argc, argv, {{"unpacking 200 MB in 5,000 files", "BM_UnzipArchive", "BM_UnzipTool", 1 / 0.8}});
  fs::remove_all(WorkFolder());
  return code;
}
