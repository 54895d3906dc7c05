// Reading a large check reply: applications new to "recent.xml" merged into it, and modules the
// server names for an installed application. Each beside parsing the same reply alone, which
// any reading of it costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "engine/app_access.h"
#include "bench_main.h"
#include "platform/platform.h"
#include "test_support.h"
#include "engine/update_engine.h"

namespace {

// Builds synthetic check replies as XML text and times UpdateEngine reading them against
// wxXmlDocument only parsing them. One Setup, shared through TheSetup, holds the replies and a
// temporary folder that stands in for the machine and the settings. main must create it before
// bench::Main runs, since the benchmark functions dereference it unchecked. ReadReply puts
// recent.xml back to its starting state before every pass.
constexpr char kNames[] = "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names></update>";

// Every application gets its own name, and none is "ledger", so all of them are new beside kNames.
// For i = 7 the entry is app7 with version 1.0.0.7.
std::string AppsReply(int count) {
  std::string reply = "<update>";
  for (int i = 0; i < count; ++i)
    reply += "<app app=\"app" + std::to_string(i) + "\" ver=\"1.0.0." + std::to_string(i) + "\" md5=\"00\">New</app>";
  return reply + "</update>";
}

// All entries belong to "ledger", the one application ReadReply puts into the engine, and differ
// only in the client name.
std::string ClientsReply(int count) {
  std::string reply = "<update>";
  for (int i = 0; i < count; ++i)
    reply += "<client app=\"ledger\" client=\"m" + std::to_string(i) + "\" ver=\"1.0.0.1\" md5=\"00\">New</client>";
  return reply + "</update>";
}

// dir is declared first, so it exists before the constructor body writes into it and is destroyed
// last.
struct Setup {
  testsupport::TempDir dir;
  std::string apps10k = AppsReply(10000), apps20k = AppsReply(20000), clients5k = ClientsReply(5000);
  Setup() {
    ::setenv("VOSTREL_ROOT", dir.path().c_str(), 1);
    dir.Write("registry/HKEY_LOCAL_MACHINE/Software/Vostrel/Ledger/Settings/InstallPath", (dir.path() / "apps").string());
    dir.Write("apps/ledger", "MZ");
    dir.Write("settings/recent.xml", kNames);
    // Must name the folder whose recent.xml ReadReply removes and rewrites.
    SetSettingsFolder((dir.path() / "settings").wstring());
    SetSubkey(L"");
  }
};

// An optional lets main choose when the setup is made and destroyed, instead of leaving that to
// static initialization and exit.
std::optional<Setup>& TheSetup() {
  static std::optional<Setup> setup;
  return setup;
}

// One check's reading of the reply, with "recent.xml" holding only the names (or nothing).
void ReadReply(benchmark::State& state, const std::string& reply, bool withRecent) {
  const auto recent = TheSetup()->dir.path() / "settings/recent.xml";
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, entries left by one pass could still be there in the next, which would then
    // not merge new applications.
    std::filesystem::remove(recent);
    if (withRecent) TheSetup()->dir.Write("settings/recent.xml", kNames);
    // Built while the clock is stopped but destroyed at the end of the loop body with the clock
    // running, so its cleanup is part of the time, as the document's is in Parse.
    UpdateEngine engine;
    engine.requests.push_back(new UpdateRequestApp(L"ledger", L"", L"1.0.0.0"));
    state.ResumeTiming();
    engine.ReadCheckReply(reply);
    benchmark::DoNotOptimize(engine.requests.size());
  }
}

void Parse(benchmark::State& state, const std::string& reply) {
  for (auto _ : state) {
    wxXmlDocument doc;
    // The stream reads directly from the reply's buffer, so the reply must outlive it.
    wxMemoryInputStream in(reply.data(), reply.size());
    doc.Load(in, "UTF-8");
    benchmark::DoNotOptimize(doc.GetRoot());
  }
}

void BM_Merge10000Apps(benchmark::State& state) { ReadReply(state, TheSetup()->apps10k, true); }
void BM_Merge20000Apps(benchmark::State& state) { ReadReply(state, TheSetup()->apps20k, true); }
void BM_Read5000Clients(benchmark::State& state) { ReadReply(state, TheSetup()->clients5k, false); }
void BM_Parse10000Apps(benchmark::State& state) { Parse(state, TheSetup()->apps10k); }
void BM_Parse20000Apps(benchmark::State& state) { Parse(state, TheSetup()->apps20k); }
void BM_Parse5000Clients(benchmark::State& state) { Parse(state, TheSetup()->clients5k); }

// The iteration counts differ from the parse side, which runs for a minimum time, but bench::Main
// compares means per iteration.
BENCHMARK(BM_Merge10000Apps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Merge20000Apps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Read5000Clients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Parse10000Apps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_Parse20000Apps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_Parse5000Clients)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

// wx is declared first so that it outlives the setup, which is reset explicitly before the return.
// The names in the comparisons must equal the function names given to BENCHMARK, because the
// results are looked up by them.
int main(int argc, char** argv) {
  wxInitializer wx;
  TheSetup().emplace();
  // Linear work: a small multiple of parsing the reply once.
  const int code = bench::Main(argc, argv,
                               {{"reply of 10,000 new apps", "BM_Merge10000Apps", "BM_Parse10000Apps", 10},
                                {"reply of 20,000 new apps", "BM_Merge20000Apps", "BM_Parse20000Apps", 10},
                                {"reply of 5,000 modules", "BM_Read5000Clients", "BM_Parse5000Clients", 10}});
  TheSetup().reset();
  return code;
}
