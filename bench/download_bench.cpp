// A 256 MiB archive from the local server into a file: the curl agent against the curl command.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_main.h"
#include "net/download_agent.h"
#include "platform/platform.h"
#include "servers/update_server.h"
#include "test_support.h"

namespace {

// Times the same POST download through net::DownloadAgentCurl and through a curl child process,
// both writing to one target file. main fills the shared Setup before the benchmarks run and
// empties it afterwards; both benchmarks reach it through S(), check the file's size after their
// loop and report the bytes processed.
constexpr size_t kSize = 256u << 20;

// dir is declared first so that it is destroyed last, after the server that was given a file in
// it.
struct Setup {
  testsupport::TempDir dir;
  testsupport::UpdateServer server;
  std::filesystem::path target;

  // The proxy variables are cleared first, since curl would otherwise send the local requests
  // through a proxy.
  Setup() {
    ::unsetenv("https_proxy");
    ::unsetenv("HTTPS_PROXY");
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 4096);
    const auto source = dir.path() / "source.zip";
    {
      // 256 writes of the 1 MiB block give exactly kSize; the stream closes with this scope,
      // before the server is given the file.
      std::ofstream out(source, std::ios::binary);
      for (size_t written = 0; written < kSize; written += block.size()) out.write(block.data(), block.size());
    }
    server.SetArchive("bench", "", "1.0.0.0", testsupport::Reply::File(source));
    server.WriteCaBundle(dir.path() / "ca-bundle.crt");
    std::filesystem::current_path(dir.path());
    net::GlobalInit(L"Vostrel Update", L"bench", 1);
    target = dir.path() / "bench-1.0.0.0.zip";
  }
};

// Made before the timing starts and removed, with its files, when the run ends.
std::optional<Setup>& TheSetup() {
  static std::optional<Setup> setup;
  return setup;
}
// Valid only between emplace and reset in main.
Setup& S() { return *TheSetup(); }

void CheckSize(benchmark::State& state) {
  // With an error code, file_size returns the largest value for a missing file instead of
  // throwing; that differs from kSize and so counts as incomplete.
  std::error_code ec;
  if (std::filesystem::file_size(S().target, ec) != kSize) state.SkipWithError("incomplete download");
}

void BM_DownloadAgentCurl(benchmark::State& state) {
  for (auto _ : state) {
    net::DownloadAgentCurl agent(S().server.WideUrl());
    agent.SetPostBody(L"app=bench&ver=1.0.0.0&action=dl");
    agent.SetOutputFile(S().target.wstring());
    if (!agent.Perform()) state.SkipWithError("transfer failed");
  }
  CheckSize(state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_CurlCommand(benchmark::State& state) {
  const std::string command = "curl -s -o '" + S().target.string() + "' --cacert '" +
                              (S().dir.path() / "ca-bundle.crt").string() +
                              "' -d 'app=bench&ver=1.0.0.0&action=dl' '" + S().server.Url() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  CheckSize(state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// Wall time is the fair measure for both, because the curl command works in a child process whose
// CPU time is not this process's own.
BENCHMARK(BM_DownloadAgentCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  TheSetup().emplace();
  const int code =
      bench::Main(argc, argv, {{"download of 256 MiB", "BM_DownloadAgentCurl", "BM_CurlCommand", 1 / 0.9}});
  TheSetup().reset();
  return code;
}
