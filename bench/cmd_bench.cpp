// A whole `tindrove /cmd` run against the curl command making the same check POST to the same
// local server: both are started as processes, side by side.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench_machine.h"
#include "bench_main.h"
#include "servers/update_server.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The body tindrove sends for the one installed application below.
constexpr char kCheckBody[] = "action=check&app[0]=ledger&ver[0]=1.000.0.0000";

struct Setup {
  testsupport::TempDir dir;
  testsupport::UpdateServer server;
  std::string environment;

  Setup() {
    bench::WriteLedgerMachine(dir, server);
    server.SetCheckReply(testsupport::Reply::Ok(
        "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names>"
        "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"0123456789abcdef0123456789abcdef\" name=\"Ledger\">Newer</app>"
        "</update>"));
    environment = "cd '" + (dir.path() / "work").string() + "' && VOSTREL_ROOT='" + (dir.path() / "root").string() +
                  "' VOSTREL_UPDATE_URL='" + server.Url() + "' ";
  }
};

// Made before the timing starts and removed, with its files, when the run ends.
std::optional<Setup>& TheSetup() {
  static std::optional<Setup> setup;
  return setup;
}
Setup& S() { return *TheSetup(); }

void BM_TindroveCmd(benchmark::State& state) {
  const std::string command = S().environment + "'" VOSTREL_TINDROVE_EXE "' /cmd";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) state.SkipWithError("tindrove found no update");
  }
  const auto requests = S().server.Requests();
  if (requests.empty() || requests.back().body != kCheckBody) state.SkipWithError("unexpected check body");
}

void BM_CurlCommand(benchmark::State& state) {
  const std::string command = S().environment + "curl -s -o /dev/null --cacert ca-bundle.crt -d '" +
                              kCheckBody + "' '" + S().server.Url() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
}

BENCHMARK(BM_TindroveCmd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  TheSetup().emplace();
  const int code = bench::Main(argc, argv, {{"tindrove /cmd run", "BM_TindroveCmd", "BM_CurlCommand", 1.2}});
  TheSetup().reset();
  return code;
}
