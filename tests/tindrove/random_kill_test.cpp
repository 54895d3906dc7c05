// Real runs of the built program killed at random moments, each followed by normal runs: the
// application is old or new, the settings files whole, and nothing is left behind. The seed is
// printed; VOSTREL_RANDOM_KILLS sets the count (a few by default) and VOSTREL_RANDOM_KILL_SEED
// repeats a seed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/xml/xml.h>

#include "program_fixture.h"
#include "util/xml_document.h"

namespace {

class RandomKills : public Catalogue {
 protected:
  static constexpr int kFiles = 200;

  void LayOld() {
    fs::remove_all(Ledger());
    for (int i = 0; i < kFiles; ++i) Write("apps/Ledger/lib/f" + std::to_string(i) + ".dat", "old " + std::to_string(i));
    AddProgram("Ledger", "ledger", "1.0.0.0");
    fs::remove(ProgramSettings() / "ledger-client.xml");
  }
  void SetUp() override {
    Install("Ledger", "ledger", "1.0.0.0");
    WriteNames(ProgramSettings());
    LayOld();
    const fs::path app = dir_.path() / "catalogue/ledger-1.0.0.1.zip";
    const fs::path module = dir_.path() / "catalogue/ledger+reports-2.0.0.0.zip";
    fs::create_directories(app.parent_path());
    std::vector<std::pair<std::string, std::string>> entries = {{"ledger", ProgramBytes("1.0.0.1")}};
    for (int i = 0; i < kFiles; ++i) entries.emplace_back("lib/f" + std::to_string(i) + ".dat", "new " + std::to_string(i));
    ASSERT_TRUE(testzip::Write(app, entries));
    ASSERT_TRUE(testzip::Write(module, {{"reports/summary.txt", "summary"}}));
    server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::File(app));
    server_.SetArchive("ledger", "reports", "2.0.0.0", testsupport::Reply::File(module));
    server_.SetCheckReply(testsupport::Reply::Ok(
        "<update><app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + Md5(app) + "\">New</app>"
        "<client app=\"ledger\" client=\"reports\" ver=\"2.0.0.0\" md5=\"" + Md5(module) + "\">Reports</client>"
        "</update>"));
  }

  // Starts /auto /silent and kills it after `delay`; whether it was killed before it ended.
  bool RunKilledAfter(std::chrono::microseconds delay, int n) {
    std::string program = VOSTREL_TINDROVE_EXE, automatic = "/auto", silent = "/silent";
    const fs::path scratch = dir_.path() / ("killed" + std::to_string(n));
    fs::create_directories(scratch);
    const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
    // Everything the child needs is made before the fork: other threads run (the server).
    std::vector<std::string> env = {"HOME=" + dir_.path().string(),
                                    "VOSTREL_STATUS_PIPE=vostrel-random-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(n)};
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e), name = entry.substr(0, entry.find('='));
      if (name != "HOME" && name != "VOSTREL_STATUS_PIPE" && name != "DISPLAY" && name != "WAYLAND_DISPLAY" &&
          name != "no_proxy" && name != "NO_PROXY")
        env.push_back(entry);
    }
    std::vector<char*> envp, argv = {program.data(), automatic.data(), silent.data(), nullptr};
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = StartProcess(argv, envp, "/dev/null", out, err);
    if (child < 0) return false;
    const auto until = std::chrono::steady_clock::now() + delay;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(child, &status, WNOHANG) == child) return false;
      ::usleep(200);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
  }

  // What is left in the install and settings folders that no run should leave: any hidden name
  // or probe file in the application's folder; notes, probe files and hidden names in the
  // settings folder (temporary files ".<name>.new-XXXXXX" of killed writes among them), but for
  // the lock files ".<name>.lock" that every run shares.
  std::vector<std::string> Leftovers() const {
    static const std::regex lock(R"(\..+\.lock)");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(Ledger())) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.' || name.rfind("tmp_", 0) == 0) found.push_back(entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator(ProgramSettings())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("unfinished-install-", 0) == 0 || name.rfind("tmp_", 0) == 0 ||
          (name[0] == '.' && !std::regex_match(name, lock)))
        found.push_back(entry.path().string());
    }
    return found;
  }
  // Every XML file of the settings folder reads whole.
  void ExpectSettingsWhole() const {
    for (const auto& entry : fs::directory_iterator(ProgramSettings())) {
      if (entry.path().extension() != ".xml") continue;
      wxXmlDocument doc;
      EXPECT_EQ(util::LoadXmlFile(doc, entry.path().wstring()), util::XmlRead::kOk) << entry.path();
    }
  }
  // The application's own files, and the module's, each old or new as a whole.
  std::string AppState(const std::map<std::string, std::string>& oldApp,
                       const std::map<std::string, std::string>& newApp) const {
    auto tree = testsupport::FileTree(Ledger());
    const bool module = tree.count("reports/summary.txt") != 0;
    if (module && tree["reports/summary.txt"] != "summary mode 420") return "a damaged module";
    tree.erase("reports/summary.txt");
    tree.erase("reports");
    if (tree == oldApp) return module ? "old, module new" : "old";
    if (tree == newApp) return module ? "new, module new" : "new";
    return "a mix";
  }
};

TEST_F(RandomKills, EveryKilledRunIsRepairedAndTheNextRunInstalls) {
  const RandomKillPlan plan = PlanRandomKills("random kills", 4);
  const unsigned seed = plan.seed;
  const int count = plan.count;
  std::mt19937 random(seed);

  const auto oldApp = testsupport::FileTree(Ledger());
  const auto start = std::chrono::steady_clock::now();
  const TindroveRun whole = Run({"/auto", "/silent"});
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(whole.code, 0) << whole.err;
  auto newApp = testsupport::FileTree(Ledger());
  ASSERT_EQ(newApp.at("reports/summary.txt"), "summary mode 420");
  newApp.erase("reports/summary.txt");
  newApp.erase("reports");

  for (int i = 0; i < count; ++i) {
    LayOld();
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, length.count())(random));
    SCOPED_TRACE("run " + std::to_string(i) + ", killed after " + std::to_string(delay.count()) + " us (seed " +
                 std::to_string(seed) + ")");
    RunKilledAfter(delay, i);

    // The next run repairs first: /cmd sees each part old or new, never a mix.
    const TindroveRun check = Run({"/cmd"});
    const std::string state = AppState(oldApp, newApp);
    EXPECT_TRUE(state == "old" || state == "new" || state == "old, module new" || state == "new, module new")
        << state << "\n" << check.err;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    ExpectSettingsWhole();

    // And a normal run installs whatever is left to install.
    const TindroveRun again = Run({"/auto", "/silent"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(AppState(oldApp, newApp), "new, module new");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    ExpectSettingsWhole();
  }
}

}  // namespace
