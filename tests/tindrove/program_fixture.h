// A machine of its own for runs of the built program against the local update server.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>


#include "engine_fixture.h"
#include "platform/platform.h"
#include "util/string_helpers.h"
#include "../util/zip_maker.h"
#include "tindrove_runner.h"

namespace fs = std::filesystem;

// The seed and count of a test that kills runs at random moments: VOSTREL_RANDOM_KILL_SEED repeats a
// seed, VOSTREL_RANDOM_KILLS sets the count. The seed is printed and recorded with the result.
struct RandomKillPlan {
  unsigned seed;
  int count;
};
inline RandomKillPlan PlanRandomKills(const char* what, int defaultCount) {
  const char* seedText = std::getenv("VOSTREL_RANDOM_KILL_SEED");
  const char* countText = std::getenv("VOSTREL_RANDOM_KILLS");
  const RandomKillPlan plan{seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}(),
                            countText ? std::atoi(countText) : defaultCount};
  std::printf("%s: seed %u, %d runs (VOSTREL_RANDOM_KILL_SEED=%u repeats them)\n", what, plan.seed, plan.count,
              plan.seed);
  ::testing::Test::RecordProperty("seed", std::to_string(plan.seed));
  return plan;
}

class TindroveProgram : public ServerMachine {
 protected:
  // The settings folder the program itself uses below the machine root.
  fs::path ProgramSettings() const { return dir_.path() / "c/ProgramData/Vostrel/Vostrel Updater"; }
  fs::path EarlierSettings() const { return dir_.path() / "c/ProgramData/Harbelane Software/Harbelane Updater"; }

  // An application the program finds: registry key, program file with a version, and its name in
  // the names table of "recent.xml" under the given settings folder.
  void Install(const std::string& key, const std::string& name, const std::string& version) {
    AddKey(kCurrent, key, AddProgram(key, name, version));
    names_ += "<name short=\"" + name + "\" full=\"Vostrel " + key + "\"/>";
  }
  void WriteNames(const fs::path& settings) const {
    fs::create_directories(settings);
    std::ofstream(settings / "recent.xml") << "<update><names>" + names_ + "</names></update>";
  }

  // Runs the program without a display unless `changes` gives one.
  TindroveRun Run(const std::vector<std::string>& args, const std::string& input = "",
                  const std::map<std::string, std::optional<std::string>>& changes = {},
                  const std::string& program = VOSTREL_TINDROVE_EXE, const std::string& scratch = "run") {
    static std::atomic<int> runs{0};
    const std::string pipe = "vostrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    std::map<std::string, std::optional<std::string>> env = {{"HOME", dir_.path().string()},
                                                             {"DISPLAY", std::nullopt},
                                                             {"WAYLAND_DISPLAY", std::nullopt},
                                                             {"no_proxy", std::nullopt},
                                                             {"NO_PROXY", std::nullopt},
                                                             {"VOSTREL_STATUS_PIPE", pipe}};
    for (const auto& [name, value] : changes) env[name] = value;
    return RunTindrove(args, env, input, dir_.path() / scratch, program);
  }

  std::string names_;
};

// What the server offers for "ledger" 1.0.0.0: the application at 1.0.0.1, its reports module at
// 2.0.0.0 and the data file "rates", with archives whose digests match.
class Catalogue : public TindroveProgram {
 protected:
  void Offer(bool withNames = true) {
    const fs::path app = dir_.path() / "catalogue/ledger-1.0.0.1.zip";
    const fs::path module = dir_.path() / "catalogue/ledger+reports-2.0.0.0.zip";
    fs::create_directories(app.parent_path());
    ASSERT_TRUE(testzip::Write(app, {{"ledger", ProgramBytes("1.0.0.1")}, {"whatsnew.txt", "1.0.0.1"}}));
    ASSERT_TRUE(testzip::Write(module, {{"reports/summary.txt", "summary"}}));
    server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::File(app));
    server_.SetArchive("ledger", "reports", "2.0.0.0", testsupport::Reply::File(module));
    server_.SetDataFile("ledger", "rates", testsupport::Reply::Ok("<rates/>"));
    server_.SetCheckReply(testsupport::Reply::Ok(
        "<update>" + std::string(withNames ? "<names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names>" : "") +
        "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + Md5(app) + "\">New</app>"
        "<client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"" + Md5(module) + "\">Reports</client>"
        "<data app=\"ledger\"><file file=\"rates\" name=\"Rates\">Rates</file></data></update>"));
  }
  static std::string Md5(const fs::path& file) { return platform::ToUtf8(Md5Hex(testsupport::ReadFile(file))); }
  // "recent.xml" with the names and, as a check would have left them, the digests of the
  // archives in the settings folder: (application, module or "", version, archive's file name).
  void RecordChecked(const std::vector<std::array<std::string, 4>>& updates) const {
    std::string elements;
    for (const auto& [app, client, ver, file] : updates)
      elements += (client.empty() ? "<app app=\"" + app + "\"" : "<client app=\"" + app + "\" client=\"" + client + "\"") +
                  " ver=\"" + ver + "\" md5=\"" + Md5(ProgramSettings() / file) + "\"/>";
    std::ofstream(ProgramSettings() / "recent.xml") << "<update><names>" + names_ + "</names>" + elements + "</update>";
  }
  // Ledger's archive in the settings folder as the last check recorded it, and later checks
  // offering it with the same digest: install mode installs only such an archive.
  void RecordAndOfferLedgerArchive(const std::string& version) {
    const std::string file = "ledger-" + version + ".zip";
    RecordChecked({{"ledger", "", version, file}});
    server_.SetCheckReply(testsupport::Reply::Ok("<update><app app=\"ledger\" ver=\"" + version + "\" md5=\"" +
                                                 Md5(ProgramSettings() / file) + "\"/></update>"));
  }
  // Install mode for that archive; with `stopAt` the run is killed at that install step.
  TindroveRun InstallLedgerArchive(const std::string& version, const char* stopAt = nullptr) {
    std::map<std::string, std::optional<std::string>> env;
    if (stopAt) env["VOSTREL_TEST_STOP_AT"] = stopAt;
    return Run({"/multirun", "/i", "ledger=ledger-" + version + ".zip"}, "", env);
  }
  fs::path Ledger() const { return dir_.path() / "apps/Ledger"; }
  std::string InstalledVersion() const {
    return platform::ToUtf8(util::GetFileVersionString((Ledger() / "ledger").wstring()));
  }
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests()) out.push_back(r.Field("action") + (r.Field("client").empty() ? "" : "+" + r.Field("client")));
    return out;
  }
};
