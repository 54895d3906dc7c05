// A machine shared by several users: two real ordinary accounts made for the test (and removed at its
// end), root's own runs as a timer makes them, and elevated installs through a setuid stand-in for
// pkexec. Whoever ran before, each user's check and install works, installs exactly what that
// user's check recorded, and nothing one user leaves or plants stalls, blocks or steers another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <regex>
#include <set>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ordinary_user.h"
#include "program_fixture.h"

namespace {

using namespace std::chrono_literals;

// Runs a command of the system with its output thrown away; its exit code, or -1.
int RunCommand(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = EnvironmentWith({});
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t child = StartProcess(argv, envp, "/dev/null", "/dev/null", "/dev/null");
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// useradd and friends refuse while another process holds the account files' lock.
bool RunWithRetries(const std::vector<std::string>& args) {
  for (int i = 0; i < 50; ++i) {
    const int code = RunCommand(args);
    if (code == 0) return true;
    if (code == 127 || code == -1) return false;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  fs::path home;
};

// Three ordinary accounts in a group of their own, with homes below `homes`.
class TestAccounts {
 public:
  TestAccounts(const fs::path& homes, std::string* why) {
    const std::string tag = "vtu" + std::to_string(::getpid() % 1000000);
    group_ = tag;
    if (::access("/usr/sbin/useradd", X_OK) != 0 || ::access("/usr/sbin/groupadd", X_OK) != 0) {
      *why = "this machine has no useradd";
      return;
    }
    if (!RunWithRetries({"/usr/sbin/groupadd", group_})) {
      *why = "cannot make the group " + group_;
      group_.clear();
      return;
    }
    for (Account* account : {&a, &b, &c}) {
      account->name = tag + (account == &a ? "a" : account == &b ? "b" : "c");
      account->home = homes / account->name;
      if (!RunWithRetries({"/usr/sbin/useradd", "-M", "-N", "-g", group_, "-d", account->home.string(), "-s",
                           "/usr/sbin/nologin", account->name})) {
        *why = "cannot make the account " + account->name;
        return;
      }
      made_.push_back(account->name);
      const passwd* entry = ::getpwnam(account->name.c_str());
      if (!entry) {
        *why = "the account " + account->name + " cannot be read back";
        return;
      }
      account->uid = entry->pw_uid;
      account->gid = entry->pw_gid;
      fs::create_directories(account->home);
      if (::chown(account->home.c_str(), account->uid, account->gid) != 0 || ::chmod(account->home.c_str(), 0700) != 0) {
        *why = "cannot give " + account->name + " a home";
        return;
      }
    }
    ready_ = true;
  }
  ~TestAccounts() {
    for (const auto& name : made_) RunWithRetries({"/usr/sbin/userdel", name});
    if (!group_.empty()) RunWithRetries({"/usr/sbin/groupdel", group_});
  }
  TestAccounts(const TestAccounts&) = delete;
  TestAccounts& operator=(const TestAccounts&) = delete;

  bool Ready() const { return ready_; }
  gid_t Group() const { return a.gid; }

  Account a, b, c;

 private:
  std::string group_;
  std::vector<std::string> made_;
  bool ready_ = false;
};

enum class Who { kA, kB, kC, kRoot };

uid_t OwnerOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

const char* NameOf(Who who) {
  return who == Who::kA ? "user A" : who == Who::kB ? "user B" : who == Who::kC ? "user C" : "root";
}

class SeveralUsers : public Catalogue {
 protected:
  static constexpr int kFiles = 60;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make two accounts and to stand for pkexec";
    fs::permissions(dir_.path(), fs::perms(0755));
    std::string why;
    accounts_ = std::make_unique<TestAccounts>(dir_.path() / "home", &why);
    if (!accounts_->Ready()) GTEST_SKIP() << why << ": the machine shared by several users stays untested";
    struct statvfs fsinfo {};
    if (::statvfs(dir_.path().c_str(), &fsinfo) != 0 || (fsinfo.f_flag & ST_NOSUID) != 0)
      GTEST_SKIP() << "the test folder's file system ignores setuid programs";
    fs::create_directories(StandIn().parent_path());
    fs::copy_file(VOSTREL_ELEVATE_STAND_IN, StandIn());
    fs::create_directories(dir_.path() / "root-home");
    ASSERT_EQ(::chown(StandIn().c_str(), 0, accounts_->Group()), 0);
    ASSERT_EQ(::chmod(StandIn().c_str(), 04750), 0);

    Install("Ledger", "ledger", "1.0.0.0");
    LayOld();
    OpenForReading();
  }

  const Account& A() const { return accounts_->a; }
  const Account& B() const { return accounts_->b; }
  const Account& C() const { return accounts_->c; }
  fs::path StandIn() const { return dir_.path() / "bin/pkexec"; }
  fs::path OwnFolder(const Account& who) const { return who.home / ".local/share/Vostrel/Vostrel Updater"; }

  // Ledger 1.0.0.0 in a folder of root's that only root may write, with files the update replaces.
  void LayOld() {
    fs::remove_all(Ledger());
    for (int i = 0; i < kFiles; ++i) Write("apps/Ledger/lib/f" + std::to_string(i) + ".dat", "old " + std::to_string(i));
    AddProgram("Ledger", "ledger", "1.0.0.0");
    OpenForReading();
  }
  // Every folder of the machine readable by all, as a real machine's are.
  void OpenForReading() {
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      if (!entry.is_directory() || entry.is_symlink()) continue;
      const fs::path& p = entry.path();
      if (p.parent_path() == dir_.path() / "home") continue;  // the users' own
      if (p.string().rfind((dir_.path() / "home").string(), 0) == 0) continue;
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 && st.st_uid == 0 && (st.st_mode & 0777) == 0700) fs::permissions(p, fs::perms(0755));
    }
  }
  // The server offers Ledger 1.0.0.1 whose "whatsnew.txt" reads `tag`: each offer has other bytes.
  void Offer(const std::string& tag) {
    const fs::path app = dir_.path() / ("catalogue/" + tag + "/ledger-1.0.0.1.zip");
    fs::create_directories(app.parent_path());
    std::vector<std::pair<std::string, std::string>> entries = {{"ledger", ProgramBytes("1.0.0.1")},
                                                                {"whatsnew.txt", tag}};
    for (int i = 0; i < kFiles; ++i) entries.emplace_back("lib/f" + std::to_string(i) + ".dat", "new " + std::to_string(i));
    ASSERT_TRUE(testzip::Write(app, entries));
    server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::File(app));
    server_.SetCheckReply(testsupport::Reply::Ok(
        "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names><app app=\"ledger\" ver=\"1.0.0.1\" "
        "md5=\"" + Md5(app) + "\">New</app></update>"));
  }
  std::string WhatsNew() const {
    return fs::exists(Ledger() / "whatsnew.txt") ? testsupport::ReadFile(Ledger() / "whatsnew.txt") : std::string();
  }

  // A run of the program as that user (root's as a timer runs it), started; Finish waits for it.
  struct Started {
    pid_t pid = -1;
    fs::path scratch;
  };
  Started Start(Who who, std::vector<std::string> args, const std::map<std::string, std::string>& extra = {}) {
    static int n = 0;
    Started run;
    run.scratch = dir_.path() / ("runs/" + std::to_string(++n));
    fs::create_directories(run.scratch);
    std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", std::nullopt},
                                                             {"WAYLAND_DISPLAY", std::nullopt},
                                                             {"no_proxy", std::nullopt},
                                                             {"NO_PROXY", std::nullopt},
                                                             {"XDG_DATA_HOME", std::nullopt},
                                                             {"VOSTREL_ADMIN", std::nullopt},
                                                             {"PKEXEC_UID", std::nullopt},
                                                             {"VOSTREL_TEST_STOP_AT", std::nullopt},
                                                             {"VOSTREL_TEST_PAUSE_AT", std::nullopt},
                                                             {"VOSTREL_STATUS_PIPE", "vostrel-users-" + std::to_string(::getpid())},
                                                             {"VOSTREL_ELEVATE", StandIn().string()},
                                                             {"VOSTREL_TEST_MACHINE_ROOT", dir_.path().string()}};
    for (const auto& [name, value] : extra) env[name] = value;
    std::vector<std::string> argv;
    if (who == Who::kRoot) {
      env["HOME"] = (dir_.path() / "root-home").string();
      argv = {VOSTREL_TINDROVE_EXE};
    } else {
      const Account& account = who == Who::kA ? A() : who == Who::kB ? B() : C();
      env["HOME"] = account.home.string();
      argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(account.uid), "--regid=" + std::to_string(account.gid),
              "--clear-groups", VOSTREL_TINDROVE_EXE};
    }
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envText = EnvironmentWith(env);
    std::vector<char*> envp, argp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    run.pid = StartProcess(argp, envp, "/dev/null", (run.scratch / "stdout").string(), (run.scratch / "stderr").string());
    return run;
  }
  // Waits for the run; one that has not ended after two minutes stalled: it is killed, code -1.
  TindroveRun Finish(const Started& started) {
    TindroveRun run;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + 120s;
    pid_t done = 0;
    while ((done = ::waitpid(started.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    if (done == 0) {
      ::kill(started.pid, SIGKILL);
      ::waitpid(started.pid, &status, 0);
      run.err = "(stalled, killed after two minutes) ";
    } else if (WIFEXITED(status)) {
      run.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      run.signal = WTERMSIG(status);
    }
    run.out = testsupport::ReadFile(started.scratch / "stdout");
    run.err += testsupport::ReadFile(started.scratch / "stderr");
    return run;
  }
  TindroveRun RunAs(Who who, const std::vector<std::string>& args, const std::map<std::string, std::string>& extra = {}) {
    return Finish(Start(who, args, extra));
  }

  // Does `what` as that user in a process of its own; false when it failed.
  bool AsUser(const Account& who, const std::function<bool()>& what) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(who.gid, who.gid, who.gid) != 0 ||
          ::setresuid(who.uid, who.uid, who.uid) != 0)
        ::_exit(100);
      ::_exit(what() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // What no finished run may leave: a staging folder in the application's folder, a note or a
  // temporary file in the machine's folder or a user's.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(Ledger()))
      if (entry.path().filename().string()[0] == '.') found.push_back(entry.path().string());
    for (const fs::path& folder : {ProgramSettings(), OwnFolder(A()), OwnFolder(B()), OwnFolder(C())}) {
      if (!fs::exists(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Lock files stay, as every run shares them.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) continue;
        if (name.find("unfinished-install-") != std::string::npos || name.find(".new-") != std::string::npos)
          found.push_back(entry.path().string());
      }
    }
    return found;
  }

  std::unique_ptr<TestAccounts> accounts_;
};

// A user then another, root then a user, a user then root: each checks (an update, nothing said)
// and installs (elevated for a user, nothing said), and what is installed is what that run's own
// check recorded, though the offer's bytes changed since whoever ran before.
TEST_F(SeveralUsers, EachChecksAndInstallsWhoeverRanBefore) {
  const std::vector<std::pair<const char*, std::vector<Who>>> orders = {
      {"user A then user B", {Who::kA, Who::kB}},
      {"root then a user", {Who::kRoot, Who::kA}},
      {"a user then root", {Who::kB, Who::kRoot}},
  };
  int offers = 0;
  for (const auto& [order, whos] : orders) {
    for (const Who who : whos) {
      SCOPED_TRACE(std::string(order) + ": " + NameOf(who));
      LayOld();
      const std::string tag = "build " + std::to_string(++offers);
      Offer(tag);
      const TindroveRun check = RunAs(who, {"/cmd"});
      EXPECT_EQ(check.code, 1) << check.err;
      EXPECT_EQ(check.err, "");
      const TindroveRun install = RunAs(who, {"/auto", "/silent"});
      EXPECT_EQ(install.code, 0) << install.err;
      EXPECT_EQ(install.err, "");
      EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
      EXPECT_EQ(WhatsNew(), tag);
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
  }
  // Each user's state is that user's alone; the machine's folder holds root's only.
  for (const Account* who : {&A(), &B()}) {
    struct stat st {};
    ASSERT_EQ(::lstat(OwnFolder(*who).c_str(), &st), 0) << who->name;
    EXPECT_EQ(st.st_uid, who->uid);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  for (const auto& entry : fs::directory_iterator(ProgramSettings())) {
    struct stat st {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << entry.path();
  }
}

// Both users at once: both runs end, both say nothing, and Ledger is installed once, whole.
TEST_F(SeveralUsers, BothAtOnce) {
  Offer("together");
  const Started a = Start(Who::kA, {"/auto", "/silent"});
  const Started b = Start(Who::kB, {"/auto", "/silent"});
  const TindroveRun ra = Finish(a), rb = Finish(b);
  EXPECT_EQ(ra.code, 0) << ra.err;
  EXPECT_EQ(ra.err, "");
  EXPECT_EQ(rb.code, 0) << rb.err;
  EXPECT_EQ(rb.err, "");
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(WhatsNew(), "together");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// What user A plants where an earlier version's shared folder let every user write (the machine's
// folder sticky and open to all), and a lock A holds on the application's folder: user B's runs and
// root's neither stall nor fail, root takes its folder back, and A cannot plant in B's own folder.
TEST_F(SeveralUsers, NothingOneUserPlantsStallsBlocksOrSteersAnother) {
  Offer("planted against");
  // Root's timer ran once before, with the folder as an earlier version left it.
  ASSERT_EQ(RunAs(Who::kRoot, {"/cmd"}).code, 1);
  ASSERT_EQ(::chmod(ProgramSettings().c_str(), 01777), 0);
  ASSERT_EQ(RunAs(Who::kB, {"/cmd"}).code, 1);  // B's own folder exists

  const fs::path m = ProgramSettings(), own = OwnFolder(B());
  // Names root's run has not used yet, which A takes first.
  fs::remove(m / "ledger-client.xml");
  fs::remove(m / ".ledger-client.xml.lock");
  const fs::path genuine = A().home / "genuine.zip";
  fs::copy_file(dir_.path() / "catalogue/planted against/ledger-1.0.0.1.zip", genuine);
  ASSERT_EQ(::chown(genuine.c_str(), A().uid, A().gid), 0);
  // Made before the fork: the child does nothing but system calls.
  const std::string fifo = (m / "ledger-1.0.0.1.zip").string(), list = (m / "ledger-client.xml").string(),
                    lock = (m / ".ledger-client.xml.lock").string(), nowhere = (A().home / "nowhere").string();
  std::vector<std::string> blocked;
  for (const char* name : {"ledger-1.0.0.1.zip", "recent.xml", ".recent.xml.lock", "ledger-client.xml"})
    blocked.push_back((own / name).string());
  ASSERT_TRUE(AsUser(A(), [&] {
    bool ok = ::mkfifo(fifo.c_str(), 0666) == 0;
    ok = ::symlink(genuine.c_str(), list.c_str()) == 0 && ok;
    ok = ::symlink(nowhere.c_str(), lock.c_str()) == 0 && ok;
    // Nothing gets into B's own folder, under any name.
    for (const auto& path : blocked) ok = ::mkfifo(path.c_str(), 0666) != 0 && errno == EACCES && ok;
    return ok;
  }));
  // A holds a lock on the application's folder, and on every lock file it can open.
  auto held = std::make_unique<LocksHeldByUser>(
      A().uid, A().gid,
      std::vector<std::string>{Ledger().string(), (m / ".recent.xml.lock").string(), (m / ".ledger-client.xml.lock").string()});
  ASSERT_TRUE(held->Held()) << "user A could not take the locks";

  const TindroveRun check = RunAs(Who::kB, {"/cmd"});
  EXPECT_EQ(check.code, 1) << check.err;
  EXPECT_EQ(check.err, "");
  const TindroveRun install = RunAs(Who::kB, {"/auto", "/silent"});
  EXPECT_EQ(install.code, 0) << install.err;
  EXPECT_EQ(install.err, "");
  EXPECT_EQ(WhatsNew(), "planted against");

  // Root's timer, over the same plants: it installs, and uses its own locks.
  LayOld();
  Offer("root's");
  const TindroveRun timer = RunAs(Who::kRoot, {"/auto", "/silent"});
  EXPECT_EQ(timer.code, 0) << timer.err;
  EXPECT_EQ(timer.err.find("without the lock"), std::string::npos) << timer.err;
  EXPECT_EQ(timer.err.find("not waiting"), std::string::npos) << timer.err;
  EXPECT_EQ(WhatsNew(), "root's");
  held.reset();

  struct stat st {};
  ASSERT_EQ(::lstat(m.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);  // taken back: no user adds anything there again
  ASSERT_EQ(::lstat((m / ".ledger-client.xml.lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, 0u);
  const TindroveRun again = RunAs(Who::kRoot, {"/cmd"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.err.find("lock"), std::string::npos) << again.err;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// User B's run killed after its download (its elevated copy at the first install step): user A's
// install goes ahead. Root's own install mode, given a file of another user's or a link in its
// folder, says why it does not install it.
TEST_F(SeveralUsers, OneUsersKilledRunBlocksNoOther) {
  Offer("first");
  const TindroveRun killed = RunAs(Who::kB, {"/auto", "/silent"}, {{"VOSTREL_TEST_STOP_AT", "staged"}});
  EXPECT_NE(killed.code, 0) << killed.err;
  ASSERT_TRUE(fs::exists(OwnFolder(B()) / "ledger-1.0.0.1.zip"));
  EXPECT_EQ(InstalledVersion(), "1.000.0.0000");

  // A's run may only say what B's killed copy left for an administrator, which A's copy then finishes.
  const TindroveRun install = RunAs(Who::kA, {"/auto", "/silent"});
  EXPECT_EQ(install.code, 0) << install.err;
  EXPECT_TRUE(install.err.empty() ||
              std::regex_match(install.err, std::regex("Vostrel Update: an install into [^\n]* that ran as "
                                                       "administrator is unfinished[^\n]*\n")))
      << install.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  // Root's install mode with what another user left under the archive's name in an open folder.
  LayOld();
  ASSERT_EQ(RunAs(Who::kRoot, {"/cmd"}).code, 1);  // root's check records the digest
  ASSERT_EQ(::chmod(ProgramSettings().c_str(), 01777), 0);
  const fs::path archive = ProgramSettings() / "ledger-1.0.0.1.zip";
  const fs::path genuine = dir_.path() / "catalogue/first/ledger-1.0.0.1.zip";
  struct Case {
    const char* what;
    std::function<bool()> plant;
    const char* why;
  };
  const Case cases[] = {
      {"another user's file", [&] { return fs::copy_file(genuine, archive); }, " belongs to another user (uid "},
      {"a link to a genuine copy", [&] { return ::symlink(genuine.c_str(), archive.c_str()) == 0; },
       " is a symbolic link, which another user could have placed; it is not read as root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(archive);
    ASSERT_TRUE(c.plant());
    ASSERT_EQ(::lchown(archive.c_str(), B().uid, B().gid), 0);
    const TindroveRun run = RunAs(Who::kRoot, {"/multirun", "/i", "ledger=ledger-1.0.0.1.zip"});
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.err.find("installing it failed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Vostrel Update: the update of ledger to 1.0.0.1 was not installed: " + archive.string() +
                           c.why),
              std::string::npos)
        << run.err;
    EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
  }
}

// The pid of the elevated copy that `parent` started (a process of root's whose parent it is), or
// -1 once `parent` has ended without one.
pid_t ElevatedCopyOf(pid_t parent) {
  for (;;) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream status(entry.path() / "status");
      std::string line;
      long ppid = -1, uid = -1;
      while (std::getline(status, line)) {
        if (line.rfind("PPid:", 0) == 0) ppid = std::atol(line.c_str() + 5);
        if (line.rfind("Uid:", 0) == 0) uid = std::atol(line.c_str() + 4);
      }
      if (ppid == parent && uid == 0) return static_cast<pid_t>(std::atol(pid.c_str()));
    }
    if (::kill(parent, 0) != 0) return -1;
    int status = 0;
    if (::waitpid(parent, &status, WNOHANG) == parent) return -1;
    std::this_thread::sleep_for(200us);
  }
}

// The elevated copy, started for user A, killed at random moments (seeded): A's next run and
// root's timer leave the application whole and new and nothing behind. The seed is printed;
// VOSTREL_RANDOM_KILL_SEED repeats it, VOSTREL_RANDOM_KILLS sets the count.
TEST_F(SeveralUsers, AKilledElevatedCopyIsClearedByTheNextRunThatCan) {
  const RandomKillPlan plan = PlanRandomKills("elevated copy kills", 6);
  const unsigned seed = plan.seed;
  const int count = plan.count;
  std::mt19937 random(seed);
  Offer("killed");

  // How long an elevated copy lives when nobody kills it.
  const Started whole = Start(Who::kA, {"/auto", "/silent"});
  const pid_t copy = ElevatedCopyOf(whole.pid);
  const auto born = std::chrono::steady_clock::now();
  ASSERT_GT(copy, 0) << Finish(whole).err;
  while (::kill(copy, 0) == 0) std::this_thread::sleep_for(100us);
  const auto life = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - born);
  const TindroveRun unkilled = Finish(whole);
  ASSERT_EQ(unkilled.code, 0) << unkilled.err;
  const auto newApp = testsupport::FileTree(Ledger());

  for (int i = 0; i < count; ++i) {
    LayOld();
    const auto oldApp = testsupport::FileTree(Ledger());
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, life.count())(random));
    SCOPED_TRACE("run " + std::to_string(i) + ", the copy killed after " + std::to_string(delay.count()) +
                 " us (seed " + std::to_string(seed) + ")");
    const Started run = Start(Who::kA, {"/auto", "/silent"});
    const pid_t elevated = ElevatedCopyOf(run.pid);
    if (elevated > 0) {
      std::this_thread::sleep_for(delay);
      ::kill(elevated, SIGKILL);
    }
    const TindroveRun caller = Finish(run);
    EXPECT_NE(caller.code, -1) << caller.err;

    // The user's next run works and stays out of what only root can clear; root's timer clears it.
    const TindroveRun check = RunAs(Who::kA, {"/cmd"});
    EXPECT_NE(check.code, -1) << check.err;
    const TindroveRun timer = RunAs(Who::kRoot, {"/cmd"});
    EXPECT_NE(timer.code, -1) << timer.err;
    const auto tree = testsupport::FileTree(Ledger());
    EXPECT_TRUE(tree == oldApp || tree == newApp) << "neither old nor new\n" << caller.err << check.err << timer.err;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << caller.err << check.err << timer.err;

    const TindroveRun again = RunAs(Who::kA, {"/auto", "/silent"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(testsupport::FileTree(Ledger()), newApp);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}


// A user's first run on a machine where root never checked (no names table yet): Ledger, a module
// and a data file are offered, all for root's folder, and the elevated copy installs them all; the
// run says nothing and ends with 0. Also after root's check, and after the user's own first check.
TEST_F(SeveralUsers, AUsersFirstRunInstallsModulesOfRootsApplicationsElevated) {
  const std::vector<std::pair<const char*, std::vector<std::vector<std::string>>>> before = {
      {"nothing ran before", {}},
      {"root checked before", {{"root", "/cmd"}}},
      {"the user checked before", {{"user", "/cmd"}}},
  };
  for (const auto& [what, runs] : before) {
    SCOPED_TRACE(what);
    LayOld();
    fs::remove_all(ProgramSettings());
    fs::remove_all(OwnFolder(B()));
    Catalogue::Offer(true);
    for (const auto& run : runs) ASSERT_NE(RunAs(run[0] == "root" ? Who::kRoot : Who::kB, {run[1]}).code, -1);
    const TindroveRun install = RunAs(Who::kB, {"/auto", "/silent"});
    EXPECT_EQ(install.code, 0) << install.err;
    EXPECT_EQ(install.err, "");
    EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
    EXPECT_TRUE(fs::exists(Ledger() / "reports/summary.txt"));
    EXPECT_TRUE(fs::exists(Ledger() / "updates/ledgerrates.xml"));
    EXPECT_EQ(OwnerOf(Ledger() / "reports/summary.txt"), 0u);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    const TindroveRun again = RunAs(Who::kB, {"/cmd"});
    EXPECT_NE(again.code, -1);
    EXPECT_EQ(again.err, "");
  }
}

// The state letter of a process (R, S, T, Z...), or 0 when it is gone.
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() ? 0 : text[paren + 2];
}

// Waits until the process stopped itself (SIGSTOP at an install step); false when it ended or did
// not stop within a minute.
bool WaitUntilStopped(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until) {
    const char state = StateOf(pid);
    if (state == 'T' || state == 't') return true;
    if (state == 0 || state == 'Z') return false;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Waits until the run has ended or sits in a sleep of its own (waiting for something) for a while:
// what it says then is what it says beside a live install.
void WaitUntilWaitingOrEnded(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  int sleeping = 0;
  while (std::chrono::steady_clock::now() < until && sleeping < 20) {
    const char state = StateOf(pid);
    if (state == 0 || state == 'Z') return;
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan"), call("/proc/" + std::to_string(pid) + "/syscall");
    std::string where;
    long number = -1;
    std::getline(wchan, where);
    call >> number;
    const bool asleep = where.find("nanosleep") != std::string::npos || number == 35 /* nanosleep */ ||
                        number == 230 /* clock_nanosleep */;
    sleeping = asleep ? sleeping + 1 : 0;
    std::this_thread::sleep_for(5ms);
  }
}

// Root's timer and user A's elevated copy, each held (SIGSTOP) at the staging folder, after the
// journal and in the middle of the moves: the runs other users start meanwhile wait for that live
// install and then go on; none says an administrator must finish it, and all end well.
TEST_F(SeveralUsers, RunsBesideALiveInstallOfRootWaitAndSayNothing) {
  int round = 0;
  for (const Who installer : {Who::kRoot, Who::kA}) {
    for (const char* step : {"staged", "journal", "moved-20"}) {
      SCOPED_TRACE(std::string(NameOf(installer)) + " held at " + step);
      LayOld();
      Offer("held " + std::to_string(++round));
      const Started held = Start(installer, {"/auto", "/silent"}, {{"VOSTREL_TEST_PAUSE_AT", step}});
      const pid_t live = installer == Who::kRoot ? held.pid : ElevatedCopyOf(held.pid);
      ASSERT_GT(live, 0) << Finish(held).err;
      ASSERT_TRUE(WaitUntilStopped(live)) << Finish(held).err;
      std::vector<std::pair<Who, Started>> others;
      for (const Who who : {Who::kB, Who::kC}) others.emplace_back(who, Start(who, {"/cmd"}));
      others.emplace_back(Who::kB, Start(Who::kB, {"/auto", "/silent"}));
      for (const auto& [who, run] : others) WaitUntilWaitingOrEnded(run.pid);
      ::kill(live, SIGCONT);
      const TindroveRun installed = Finish(held);
      EXPECT_EQ(installed.code, 0) << installed.err;
      EXPECT_EQ(installed.err, "");
      for (const auto& [who, run] : others) {
        SCOPED_TRACE(NameOf(who));
        const TindroveRun done = Finish(run);
        EXPECT_EQ(done.code, 0) << done.err;
        EXPECT_EQ(done.err, "");
      }
      EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
  }
}

// Three users and root's timer started at random moments (seeded) while an update is offered,
// each user checking or installing: nobody says anything, every install ends well, and Ledger
// ends new and whole. The seed is printed; VOSTREL_RANDOM_KILL_SEED repeats it,
// VOSTREL_RANDOM_KILLS sets the count.
TEST_F(SeveralUsers, SeededInterleavingsOfThreeUsersAndRootSayNothing) {
  const RandomKillPlan plan = PlanRandomKills("interleavings of three users and root", 3);
  std::mt19937 random(plan.seed);
  for (int i = 0; i < plan.count; ++i) {
    LayOld();
    Offer("interleaved " + std::to_string(i));
    std::string order;
    std::vector<std::pair<Who, Started>> runs;
    for (const Who who : {Who::kRoot, Who::kA, Who::kB, Who::kC}) {
      const bool install = who == Who::kRoot || std::uniform_int_distribution<int>(0, 2)(random) != 0;
      const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, 300000)(random));
      std::this_thread::sleep_for(delay);
      order += std::string(NameOf(who)) + (install ? " installs" : " checks") + " after " +
               std::to_string(delay.count()) + " us; ";
      runs.emplace_back(who, Start(who, install ? std::vector<std::string>{"/auto", "/silent"}
                                                : std::vector<std::string>{"/cmd"}));
    }
    SCOPED_TRACE("run " + std::to_string(i) + " (seed " + std::to_string(plan.seed) + "): " + order);
    for (const auto& [who, run] : runs) {
      SCOPED_TRACE(NameOf(who));
      const TindroveRun done = Finish(run);
      EXPECT_TRUE(done.code == 0 || done.code == 1) << done.code << " " << done.err;
      EXPECT_EQ(done.err, "");
    }
    EXPECT_EQ(InstalledVersion(), "1.000.0.0001");
    EXPECT_EQ(WhatsNew(), "interleaved " + std::to_string(i));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

// User A keeps Ledger in a folder of her own and installs the module acme 1.0.0.2 into it herself.
// Root's list of Ledger's modules still says 0.0.0.0, but root's timer and root's check leave that
// folder to her: they end with 0, say nothing, and download nothing.
TEST_F(SeveralUsers, RootsTimerLeavesAnApplicationInAUsersOwnFolderToHer) {
  for (const auto& entry : fs::recursive_directory_iterator(Ledger()))
    ASSERT_EQ(::lchown(entry.path().c_str(), A().uid, A().gid), 0);
  ASSERT_EQ(::chown(Ledger().c_str(), A().uid, A().gid), 0);
  const fs::path module = dir_.path() / "catalogue/ledger+acme-1.0.0.2.zip";
  fs::create_directories(module.parent_path());
  ASSERT_TRUE(testzip::Write(module, {{"config/clients/acme/acme.xml", "<acme/>"}}));
  server_.SetArchive("ledger", "acme", "1.0.0.2", testsupport::Reply::File(module));
  server_.SetDataFile("ledger", "rates", testsupport::Reply::Ok("<rates/>"));
  server_.SetCheckReply(testsupport::Reply::Ok(
      "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names>"
      "<client app=\"ledger\" client=\"acme\" ver=\"1.0.0.2\" md5=\"" + Md5(module) + "\">Acme</client>"
      "<data app=\"ledger\"><file file=\"rates\" name=\"Rates\">Rates</file></data></update>"));
  const TindroveRun own = RunAs(Who::kA, {"/auto", "/silent"});
  ASSERT_EQ(own.code, 0) << own.err;
  ASSERT_EQ(own.err, "");
  ASSERT_TRUE(fs::exists(Ledger() / "config/clients/acme/acme.xml"));
  EXPECT_EQ(OwnerOf(Ledger() / "config/clients/acme/acme.xml"), A().uid);

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("root's run " + std::to_string(i + 1));
    const size_t requests = server_.Requests().size();
    const TindroveRun timer = RunAs(Who::kRoot, {"/auto", "/silent"});
    EXPECT_EQ(timer.code, 0) << timer.err;
    EXPECT_EQ(timer.err, "");
    const TindroveRun check = RunAs(Who::kRoot, {"/cmd"});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.err, "");
    const auto all = server_.Requests();
    for (size_t r = requests; r < all.size(); ++r) EXPECT_EQ(all[r].Field("action"), "check") << all[r].body;
  }
  EXPECT_EQ(OwnerOf(Ledger() / "config/clients/acme/acme.xml"), A().uid);
  // Her own runs still find nothing left to do.
  const TindroveRun again = RunAs(Who::kA, {"/cmd"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.err, "");
}

// Unmounts the file system at the path when it goes.
class ScopedMount {
 public:
  ScopedMount(const fs::path& at, const std::string& options) : at_(at) {
    mounted_ = RunCommand({"/usr/bin/mount", "-t", "tmpfs", "-o", options, "tmpfs", at.string()}) == 0;
  }
  ~ScopedMount() {
    if (mounted_) RunCommand({"/usr/bin/umount", "-l", at_.string()});
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// Fills the file system of the file to the last block.
void Fill(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const std::string block(4096, 'x');
  for (size_t size = block.size(); fd >= 0 && size > 0;)
    if (::write(fd, block.data(), size) <= 0) size /= 2;
  if (fd >= 0) ::close(fd);
}

// User A's own folder on a small file system that is full: her download of a republished release
// (same version, other bytes) arrives whole, but the check could not record its digest in
// "recent.xml". The line names the full disk, not a wrong download; nothing is installed; once
// there is room, the next run installs the new release.
TEST_F(SeveralUsers, AFullDiskIsNotReportedAsAWrongDownload) {
  fs::create_directories(OwnFolder(A()));
  for (fs::path p = OwnFolder(A()); p != A().home; p = p.parent_path())
    ASSERT_EQ(::chown(p.c_str(), A().uid, A().gid), 0);
  const ScopedMount mount(OwnFolder(A()), "size=256k,mode=0700,uid=" + std::to_string(A().uid) + ",gid=" +
                                              std::to_string(A().gid));
  if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: a full disk stays untested";

  Offer("build 1");
  ASSERT_EQ(RunAs(Who::kA, {"/cmd"}).code, 1);  // records the digest of "build 1"
  // What a killed run left: the download of "build 1", whole.
  const fs::path left = OwnFolder(A()) / "ledger-1.0.0.1.zip";
  fs::copy_file(dir_.path() / "catalogue/build 1/ledger-1.0.0.1.zip", left);
  ASSERT_EQ(::chown(left.c_str(), A().uid, A().gid), 0);
  Offer("build 2");  // republished: the same size, other bytes
  ASSERT_EQ(fs::file_size(left), fs::file_size(dir_.path() / "catalogue/build 2/ledger-1.0.0.1.zip"));
  Fill(OwnFolder(A()) / "filler");

  const TindroveRun full = RunAs(Who::kA, {"/auto", "/silent"});
  EXPECT_NE(full.code, 0);
  EXPECT_EQ(full.err.find("MD5"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("Vostrel Update: the update of ledger to 1.0.0.1 was not installed: "), std::string::npos)
      << full.err;
  const std::regex named("Vostrel Update: the update of ledger to 1\\.0\\.0\\.1 was not installed: [^\n]*" +
                         std::string("recent\\.xml: No space left on device\n"));
  EXPECT_TRUE(std::regex_search(full.err, named)) << full.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0000");

  fs::remove(OwnFolder(A()) / "filler");
  const TindroveRun room = RunAs(Who::kA, {"/auto", "/silent"});
  EXPECT_EQ(room.code, 0) << room.err;
  EXPECT_EQ(room.err, "");
  EXPECT_EQ(WhatsNew(), "build 2");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace

namespace {

// Every path below the folder (links as they are), for telling what a run made there.
std::set<std::string> NamesBelow(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.insert(fs::relative(it->path(), folder).string());
  return names;
}

// A listener on 127.0.0.1 that counts the connections it gets and closes each at once.
class CountingListener {
 public:
  CountingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
          ++count_;
          ::close(client);
        }
      }
    });
  }
  ~CountingListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }
  int Connections() const { return count_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  std::thread thread_;
};

// Makes the folders, in order, as the user would: open to all (0777).
std::function<bool()> MakeOpenFolders(const std::vector<fs::path>& folders) {
  // Made into strings before the fork: the child does nothing but system calls.
  auto paths = std::make_shared<std::vector<std::string>>();
  for (const auto& folder : folders) paths->push_back(folder.string());
  return [paths] {
    for (const auto& path : *paths)
      if (::mkdir(path.c_str(), 0777) != 0 || ::chmod(path.c_str(), 0777) != 0) return false;
    return true;
  };
}

}  // namespace

// Where user B's settings would be kept, made beforehand by user A or below a folder others can
// change (a home that is a folder open to all, as /tmp, a home the group may write, XDG_DATA_HOME
// in a shared folder, no home while running from a shared folder): B's run uses none of them, makes
// nothing there and stops with one line that names the folder and why. B's home, as the account
// gives it, is the one the runs take.
TEST_F(SeveralUsers, AUserKeepsNoSettingsWhereAnotherUserCanChangeThem) {
  Offer("squatted");
  const fs::path open = dir_.path() / "open";  // every user may add names here, as in /tmp
  fs::create_directories(open);
  ASSERT_EQ(::chmod(open.c_str(), 01777), 0);
  const std::string a = std::to_string(A().uid);
  const fs::path away = B().home.string() + ".away";
  struct Case {
    const char* what;
    std::function<bool()> lay;
    std::map<std::string, std::string> env;
    fs::path cwd;           // B's working folder; empty for the test's own
    std::string line;       // B's one line, or (with `ending`) its start
    std::string ending;     // the line's end
    std::function<void()> undo;
  };
  const fs::path home = B().home;
  const Case cases[] = {
      {"the home a folder open to all (as /tmp), where A made B's folders",
       [&] {
         return ::chown(home.c_str(), 0, 0) == 0 && ::chmod(home.c_str(), 01777) == 0 &&
                AsUser(A(), MakeOpenFolders({home / ".local", home / ".local/share", home / ".local/share/Vostrel",
                                             OwnFolder(B())}));
       },
       {}, fs::path(),
       "Vostrel Update: not using the settings folder " + OwnFolder(B()).string() + ": it belongs to user " + a + "\n",
       "",
       [&] {
         EXPECT_EQ(NamesBelow(home / ".local/share/Vostrel/Vostrel Updater"), std::set<std::string>{});
         fs::remove_all(home / ".local");
         ::chown(home.c_str(), B().uid, B().gid);
         ::chmod(home.c_str(), 0700);
       }},
      {"a home the group may write, with B's own folder in it",
       [&] {
         const bool ran = RunAs(Who::kB, {"/cmd"}).code == 1;  // B's folder made while the home was B's alone
         return ran && ::chmod(B().home.c_str(), 0770) == 0;
       },
       {}, fs::path(),
       "Vostrel Update: not using the settings folder " + OwnFolder(B()).string() + ": it is in the folder " +
           B().home.string() + ", which other users can change\n",
       "", [&] { ::chmod(B().home.c_str(), 0700); }},
      {"XDG_DATA_HOME a folder A made in a shared folder",
       [&] { return AsUser(A(), MakeOpenFolders({open / "data"})); },
       {{"XDG_DATA_HOME", (open / "data").string()}}, fs::path(),
       "Vostrel Update: not using the settings folder " + (open / "data/Vostrel/Vostrel Updater").string() + ": " +
           (open / "data").string() + " belongs to user " + a + "\n",
       "", [&] { fs::remove_all(open / "data"); }},
      {"no home, running from a folder open to all",
       [&] {
         fs::rename(B().home, away);
         return true;
       },
       {}, open, "Vostrel Update: cannot make the folder ",
       ", and the working folder " + open.string() + " is not used as the settings folder: it is writable by other "
       "users\n",
       [&] { fs::rename(away, B().home); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.lay());
    const auto before = NamesBelow(open);
    const fs::path cwd = fs::current_path();
    if (!c.cwd.empty()) fs::current_path(c.cwd);
    const TindroveRun run = RunAs(Who::kB, {"/cmd"}, c.env);
    fs::current_path(cwd);
    EXPECT_EQ(run.code, 255) << run.err;
    if (c.ending.empty()) {
      EXPECT_EQ(run.err, c.line);
    } else {
      EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
      EXPECT_TRUE(run.err.size() > c.ending.size() &&
                  run.err.compare(run.err.size() - c.ending.size(), c.ending.size(), c.ending) == 0)
          << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(NamesBelow(open), before) << "B's run made something where others can change it";
    c.undo();
  }
  // B's own home, as the account gives it, still serves.
  const TindroveRun own = RunAs(Who::kB, {"/cmd"});
  EXPECT_EQ(own.code, 1) << own.err;
  EXPECT_EQ(own.err, "");
}

// User A's check started in a shared working folder where user B left "config.xml" (a proxy of
// B's) or "ca-bundle.crt": neither is read, each gives one line, and root's own files there still
// serve A's check.
TEST_F(SeveralUsers, AUsersCheckReadsNoConfigurationAnotherUserCouldChange) {
  Offer("configured");
  const fs::path shared = dir_.path() / "shared";
  fs::create_directories(shared / "prev");
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  CountingListener listener;
  ASSERT_NE(listener.Port(), 0);
  const std::string config = "<config><mode>openssl</mode></config>";
  const std::string proxied =
      "<config><mode>openssl</mode><proxy>127.0.0.1:" + std::to_string(listener.Port()) + "</proxy></config>";
  const std::string ca = testsupport::ReadFile(dir_.path() / "cwd/ca-bundle.crt");
  const std::string bogus = "-----BEGIN CERTIFICATE-----\nB's own\n-----END CERTIFICATE-----\n";
  struct File {
    std::string name, bytes;
    bool byB;
  };
  struct Case {
    const char* what;
    std::vector<File> files;
    int code;  // -1: any
    std::string line;  // a line A's run says; "" for none at all
  };
  const Case cases[] = {
      {"B's config.xml names B's proxy", {{"config.xml", proxied, true}, {"ca-bundle.crt", ca, false}}, -1,
       "Vostrel Update: " + (shared / "config.xml").string() +
           " could be changed by another user; its settings are not used\n"},
      {"B's CA bundle",
       {{"config.xml", config, false}, {"ca-bundle.crt", bogus, true}, {"prev/ca-bundle.crt", ca, false}},
       1,
       "Vostrel Update: " + (shared / "ca-bundle.crt").string() +
           " could be changed by another user; it is not trusted\n"},
      {"root's own files", {{"config.xml", config, false}, {"ca-bundle.crt", ca, false}}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"config.xml", "ca-bundle.crt", "prev/ca-bundle.crt"}) fs::remove(shared / name);
    for (const auto& file : c.files) {
      const fs::path path = shared / file.name;
      std::ofstream(path) << file.bytes;
      ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
      if (file.byB) {
        ASSERT_EQ(::chown(path.c_str(), B().uid, B().gid), 0);
      }
    }
    const int before = listener.Connections();
    const fs::path cwd = fs::current_path();
    fs::current_path(shared);
    const TindroveRun run = RunAs(Who::kA, {"/cmd"});
    fs::current_path(cwd);
    if (c.code >= 0) {
      EXPECT_EQ(run.code, c.code) << run.err;
    }
    if (c.line.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
    }
    EXPECT_EQ(listener.Connections(), before) << "A's check went through B's proxy";
  }
}

// The upgrade from the earlier version's open machine folder, where user A left a note under a
// name root's installs use: root's first run deals with it, and no later run of root's, or of the
// elevated copy, says anything about it. The note is never followed.
TEST_F(SeveralUsers, RootDealsOnceWithANoteAnotherUserLeftInItsFolder) {
  Offer("noted");
  ASSERT_EQ(RunAs(Who::kRoot, {"/cmd"}).code, 1);
  ASSERT_EQ(::chmod(ProgramSettings().c_str(), 01777), 0);  // as the earlier version left it
  // A's note names a folder of A's with a staging folder in it.
  const fs::path target = A().home / "app";
  const std::string note = (ProgramSettings() / "unfinished-install-0123456789abcdef").string();
  const std::string text = target.string() + "\n";
  const std::string stage = (target / ".unpack-AbCdEf").string(), journal = stage + "/journal";
  ASSERT_TRUE(AsUser(A(), [&] {
    if (::mkdir(target.c_str(), 0755) != 0 || ::mkdir(stage.c_str(), 0700) != 0) return false;
    const int j = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const int n = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const bool ok = j >= 0 && n >= 0 && ::write(n, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(j);
    ::close(n);
    return ok;
  }));
  const auto aHome = NamesBelow(A().home);

  const TindroveRun first = RunAs(Who::kRoot, {"/auto", "/silent"});
  EXPECT_EQ(first.code, 0) << first.err;
  // Said once, if at all.
  EXPECT_TRUE(first.err.empty() ||
              (first.err.rfind("Vostrel Update: " + note + " was left by user " + std::to_string(A().uid) +
                                   "; it was not followed and went to ",
                               0) == 0 &&
               std::count(first.err.begin(), first.err.end(), '\n') == 1))
      << first.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(note)));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "root's next run" : "B's run with its elevated copy");
    LayOld();
    Offer("noted " + std::to_string(run));
    const TindroveRun later = RunAs(run == 0 ? Who::kRoot : Who::kB, {"/auto", "/silent"});
    EXPECT_EQ(later.code, 0) << later.err;
    EXPECT_EQ(later.err, "");
    EXPECT_EQ(WhatsNew(), "noted " + std::to_string(run));
  }
  EXPECT_EQ(NamesBelow(A().home), aHome) << "the note was followed";
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// After the upgrade user A keeps a folder A made in the machine's folder while it was open, with an
// old archive named as B's download, and keeps swapping that folder for a link to user B's own
// folder while root's timer runs and prunes old archives (seeded timing; the seed is printed): B's
// download survives every run, and root never enters what A left.
TEST_F(SeveralUsers, RootNeverFollowsAFolderAnotherUserLeftInItsFolder) {
  const RandomKillPlan plan = PlanRandomKills("swapped folder", 8);
  std::mt19937 random(plan.seed);
  Offer("swapped");
  ASSERT_EQ(RunAs(Who::kRoot, {"/cmd"}).code, 1);
  ASSERT_EQ(::chmod(ProgramSettings().c_str(), 01777), 0);
  // B's download in B's own folder.
  ASSERT_EQ(RunAs(Who::kB, {"/cmd"}).code, 1);
  const fs::path bobs = OwnFolder(B()) / "ledger-1.0.0.1.zip";
  std::ofstream(bobs) << "B's download";
  ASSERT_EQ(::chown(bobs.c_str(), B().uid, B().gid), 0);
  // A's folders: newer archives for the pruning to keep, and a folder to swap with a link.
  const fs::path mine = ProgramSettings() / "a";
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i)
    files.push_back((mine / "kept" / ("ledger-9.0.0." + std::to_string(i) + ".zip")).string());
  const std::string swapped = (mine / "d").string(), link = (mine / "l").string(), to = OwnFolder(B()).string();
  ASSERT_TRUE(AsUser(A(), [&] {
    bool ok = ::mkdir(mine.c_str(), 0755) == 0 && ::mkdir((mine / "kept").c_str(), 0755) == 0 &&
              ::mkdir(swapped.c_str(), 0755) == 0 && ::symlink(to.c_str(), link.c_str()) == 0;
    for (const auto& file : files) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ok = fd >= 0 && ok;
      if (fd >= 0) ::close(fd);
    }
    return ok;
  }));
  const auto kept = NamesBelow(mine / "kept");

  for (int i = 0; i < plan.count; ++i) {
    SCOPED_TRACE("run " + std::to_string(i) + " (seed " + std::to_string(plan.seed) + ")");
    LayOld();
    // A's oldest archive, named as B's download, in whichever of the two is the folder now.
    const fs::path real = fs::is_symlink(mine / "d") ? mine / "l" : mine / "d";
    std::ofstream(real / "ledger-1.0.0.1.zip") << "A's";
    ASSERT_EQ(::chown((real / "ledger-1.0.0.1.zip").c_str(), A().uid, A().gid), 0);
    // A swaps the folder and the link back and forth while root's run prunes.
    std::vector<unsigned> pauses(4096);
    for (auto& pause : pauses) pause = std::uniform_int_distribution<unsigned>(0, 20)(random);
    int stop[2];
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
      ::close(stop[1]);
      if (::setgroups(0, nullptr) != 0 || ::setresgid(A().gid, A().gid, A().gid) != 0 ||
          ::setresuid(A().uid, A().uid, A().uid) != 0)
        ::_exit(100);
      for (size_t n = 0;; ++n) {
        pollfd p{stop[0], POLLIN, 0};
        if (::poll(&p, 1, 0) != 0) ::_exit(0);
        ::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        ::usleep(pauses[n % pauses.size()]);
      }
    }
    ::close(stop[0]);
    const TindroveRun timer = RunAs(Who::kRoot, {"/auto", "/silent"});
    ::close(stop[1]);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(timer.code, 0) << timer.err;
    ASSERT_TRUE(fs::exists(bobs)) << "root removed B's download through A's link";
    EXPECT_EQ(testsupport::ReadFile(bobs), "B's download");
    EXPECT_EQ(NamesBelow(mine / "kept"), kept) << "root pruned in A's folder";
  }
}
