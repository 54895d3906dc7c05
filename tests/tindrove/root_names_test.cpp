// Runs of the built program as root where another local user ("nobody") wrote some of what it
// reads: the working folder's settings, names in the names table, the archive install mode is
// given, and the status channel it reports to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "program_fixture.h"

namespace {

constexpr uid_t kAttacker = 65534;  // "nobody"

bool IsRoot() { return ::geteuid() == 0; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A root file outside everything the program is given, whose bytes, mode and owner must survive.
struct Canary {
  fs::path path;
  std::string bytes;
  Canary(const fs::path& where, const std::string& content) : path(where), bytes(content) {
    fs::create_directories(where.parent_path());
    std::ofstream(where) << content;
    ::chmod(where.c_str(), 0640);
  }
  void ExpectUntouched(const std::string& what) const {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << what << ": " << path << " is gone";
    EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << what;
    EXPECT_EQ(st.st_uid, 0u) << what;
    EXPECT_EQ(testsupport::ReadFile(path), bytes) << what;
  }
};


class RootRun : public Catalogue {
 protected:
  void SetUp() override {
    if (!IsRoot()) GTEST_SKIP() << "needs root: what a run as root trusts from files of another user stays untested";
  }
  fs::path Cwd() const { return dir_.path() / "cwd"; }
};

// A TCP listener on 127.0.0.1 that only counts who connects to it (a proxy the run must not use).
class CountingListener {
 public:
  CountingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd_, 64) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~CountingListener() { ::close(fd_); }
  int Port() const { return port_; }
  int Connections() const {
    int count = 0;
    for (int client; (client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count) ::close(client);
    return count;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(RootRun, WorkingFolderFilesAnotherUserCouldWriteAreNotUsed) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  const CountingListener proxy;
  ASSERT_NE(proxy.Port(), 0);
  const std::string config = "<config><mode>openssl</mode><proxy>127.0.0.1:" + std::to_string(proxy.Port()) +
                             "</proxy></config>";
  const std::string configLine = "Vostrel Update: " + (Cwd() / "config.xml").string() +
                                 " could be changed by another user; its settings are not used as root\n";
  const std::string bundleLine = "Vostrel Update: " + (Cwd() / "ca-bundle.crt").string() +
                                 " could be changed by another user; it is not trusted as root\n";
  struct Case {
    const char* what;
    bool folderIsTheAttackers;  // else only the CA bundle is
    const char* requester;      // $PKEXEC_UID
    std::string line;           // on standard error, or empty
    bool reachesServer;
  };
  const Case cases[] = {
      // The attacker's proxy and the attacker's trust would lead to the attacker's server.
      {"a working folder the attacker owns", true, nullptr, configLine, false},
      {"the attacker's CA bundle in root's working folder", false, nullptr, bundleLine, false},
      // The user who asked for the elevation chose the working folder, and its files are theirs.
      {"the requester's CA bundle", false, "65534", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = server_.Requests().size();
    ASSERT_EQ(::chown(Cwd().c_str(), c.folderIsTheAttackers ? kAttacker : 0, 0), 0);
    std::ofstream(Cwd() / "config.xml") << (c.folderIsTheAttackers ? config : "<config><mode>openssl</mode></config>");
    ASSERT_EQ(::chown((Cwd() / "ca-bundle.crt").c_str(), c.folderIsTheAttackers ? 0 : kAttacker, 0), 0);

    const TindroveRun run = Run({"/cmd"}, "", {{"PKEXEC_UID", c.requester ? std::optional<std::string>(c.requester)
                                                                          : std::nullopt}});
    EXPECT_EQ(proxy.Connections(), 0) << "the attacker's proxy was used";
    EXPECT_EQ(server_.Requests().size() > before, c.reachesServer) << run.err;
    if (c.line.empty()) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.code, 1) << "the offer was seen";
    } else {
      EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
      EXPECT_TRUE(Contains(run.err, "Vostrel Update: Problem checking for updates!")) << run.err;
      EXPECT_EQ(run.code, 0);
    }
  }
}

// A names entry whose short name climbs out of the install folder: found in "recent.xml" or in
// the server's reply. Left in, it would rename Ledger (its program is found through the entry,
// which sorts first) and write Ledger's module list through the attacker's link.
TEST_F(RootRun, NamesThatWouldBecomePathsOutsideTheirFoldersAreDropped) {
  const std::string hostile = "<name archived=\"-1\" short=\"../../target/x\" full=\"Attacker\"/>";
  struct Case {
    const char* what;
    bool inRecentFile;  // else in the reply
  };
  Install("Ledger", "ledger", "1.0.0.0");
  for (const Case c : {Case{"from recent.xml", true}, Case{"from the reply", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(ProgramSettings());
    WriteNames(ProgramSettings());
    if (c.inRecentFile)
      std::ofstream(ProgramSettings() / "recent.xml") << "<update><names>" + names_ + hostile + "</names></update>";
    Offer();
    if (!c.inRecentFile) {
      const fs::path app = dir_.path() / "catalogue/ledger-1.0.0.1.zip";
      server_.SetCheckReply(testsupport::Reply::Ok(
          "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/>" + hostile + "</names>"
          "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + Md5(app) + "\">New</app></update>"));
    }
    // The "program" the entry finds, and a link where the module list of that name would go.
    Write("target/x", ProgramBytes("9.0.0.0"));
    const Canary canary(dir_.path() / "canary/secret", "root's own\n");
    fs::create_directories(dir_.path() / "c/ProgramData/target");
    fs::remove(dir_.path() / "c/ProgramData/target/x-client.xml");
    fs::create_symlink(canary.path, dir_.path() / "c/ProgramData/target/x-client.xml");

    const size_t before = server_.Requests().size();
    const TindroveRun run = Run({"/cmd"});
    EXPECT_EQ(run.code, 1) << "Ledger's update was offered\n" << run.err;
    EXPECT_TRUE(Contains(run.err, "Vostrel Update: the names table's entry \"../../target/x\" is not a usable "
                                  "application name and was dropped\n"))
        << run.err;
    const auto requests = server_.Requests();
    for (size_t i = before; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i].Field("app[0]"), "ledger") << requests[i].body;
      EXPECT_EQ(requests[i].Field("app[1]"), "") << requests[i].body;
    }
    canary.ExpectUntouched(c.what);
    EXPECT_EQ(fs::read_symlink(dir_.path() / "c/ProgramData/target/x-client.xml"), canary.path);
    EXPECT_FALSE(fs::exists(dir_.path() / "target/x-client.xml"));
  }
}

// Entries that name a file of an application's folder that is no program: first in the table's
// order (a negative archived number), from "recent.xml" or the server's reply. Left to win, they
// would make Ledger's "whatsnew.txt" stand for Ledger, and Cashbook's file "ledger" make Cashbook's
// folder a second Ledger: Ledger's update would no longer be offered, or would go into Cashbook's
// folder. A program (a file with a version block) wins over such a file whatever the order.
TEST_F(Catalogue, EntriesNamingFilesThatAreNoProgramsDoNotTakeAnApplicationsPlace) {
  Install("Ledger", "ledger", "1.0.0.0");
  Install("Cashbook", "cashbook", "2.0.0.0");
  Write("apps/Ledger/whatsnew.txt", "1.0.0.0");
  Write("apps/Cashbook/ledger", "Cashbook's notes on Ledger");
  const std::string hostile = "<name archived=\"-2\" short=\"whatsnew.txt\" full=\"What's new\"/>"
                              "<name archived=\"-1\" short=\"ledger\" full=\"Another Ledger\"/>";
  for (const bool inRecentFile : {true, false}) {
    SCOPED_TRACE(inRecentFile ? "from recent.xml" : "from the reply");
    fs::remove_all(ProgramSettings());
    fs::create_directories(ProgramSettings());
    std::ofstream(ProgramSettings() / "recent.xml")
        << "<update><names>" + names_ + (inRecentFile ? hostile : "") + "</names></update>";
    Offer();
    const fs::path app = dir_.path() / "catalogue/ledger-1.0.0.1.zip";
    server_.SetCheckReply(testsupport::Reply::Ok(
        "<update><names>" + names_ + (inRecentFile ? "" : hostile) + "</names>"
        "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + Md5(app) + "\">New</app></update>"));
    const size_t before = server_.Requests().size();
    const TindroveRun run = Run({"/cmd"});
    EXPECT_EQ(run.code, 1) << "Ledger's update was offered\n" << run.err;
    const auto requests = server_.Requests();
    ASSERT_GT(requests.size(), before);
    for (size_t i = before; i < requests.size(); ++i) {
      SCOPED_TRACE(requests[i].body);
      // The registry lists Cashbook first.
      EXPECT_EQ(requests[i].Field("app[0]"), "cashbook");
      EXPECT_EQ(requests[i].Field("ver[0]"), "2.000.0.0000");
      EXPECT_EQ(requests[i].Field("app[1]"), "ledger");
      EXPECT_EQ(requests[i].Field("ver[1]"), "1.000.0.0000");
      EXPECT_EQ(requests[i].Field("app[2]"), "");
    }
    EXPECT_FALSE(fs::exists(ProgramSettings() / "whatsnew.txt-client.xml"));
  }
}

// Install mode installs an archive only when it is the one the last check offered.
TEST_F(RootRun, InstallModeInstallsOnlyTheArchiveTheLastCheckRecorded) {
  Install("Ledger", "ledger", "1.0.0.0");
  const fs::path archive = ProgramSettings() / "ledger-9.9.9.9.zip";
  fs::create_directories(ProgramSettings());
  ASSERT_TRUE(testzip::Write(archive, {{"ledger", ProgramBytes("9.9.9.9")}, {"planted.txt", "the attacker's"}}));
  const std::string digest = Md5(archive);
  const std::string other = "0123456789abcdef0123456789abcdef";
  const std::string recentPath = (ProgramSettings() / "recent.xml").string();
  const auto recent = [&](const std::string& elements) {
    return "<update><names>" + names_ + "</names>" + elements + "</update>";
  };
  struct Case {
    const char* what;
    std::string recent;
    bool recentIsTheAttackers;
    const char* requester;
    std::string line;  // empty: installed
  };
  const std::string refused = "the update of ledger to 9.9.9.9 was not installed: ";
  const std::string noDigest = refused + "the last check recorded no digest for " + archive.string();
  const Case cases[] = {
      {"no check recorded the update", recent(""), false, nullptr, noDigest},
      {"the check recorded another version", recent("<app app=\"ledger\" ver=\"9.9.9.8\" md5=\"" + digest + "\"/>"),
       false, nullptr, noDigest},
      {"the check recorded a module's digest",
       recent("<client app=\"ledger\" client=\"x\" ver=\"9.9.9.9\" md5=\"" + digest + "\"/>"), false, nullptr, noDigest},
      {"a swapped archive", recent("<app app=\"ledger\" ver=\"9.9.9.9\" md5=\"" + other + "\"/>"), false, nullptr,
       refused + "the download's MD5 digest is not the one the server announced"},
      {"a recent.xml another user wrote",
       recent("<app app=\"Ledger\" ver=\"9.9.9.9\" md5=\"" + digest + "\"/>"), true, nullptr,
       refused + recentPath + " could be changed by another user; its digest is not trusted as root"},
      {"the recorded archive", recent("<app app=\"Ledger\" ver=\"9.9.9.9\" md5=\"" + digest + "\"/>"), false, nullptr,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(recentPath, std::ios::trunc) << c.recent;
    ASSERT_EQ(::chown(recentPath.c_str(), c.recentIsTheAttackers ? kAttacker : 0, 0), 0);
    const TindroveRun run = Run({"/multirun", "/i", "ledger=ledger-9.9.9.9.zip"}, "",
                                {{"PKEXEC_UID", c.requester ? std::optional<std::string>(c.requester) : std::nullopt}});
    if (c.line.empty()) {
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(InstalledVersion(), "9.009.9.0009");
    } else {
      EXPECT_EQ(run.code, 255) << run.err;
      EXPECT_EQ(run.err, "Vostrel Update: " + c.line + "\n");
      EXPECT_EQ(InstalledVersion(), "1.000.0.0000");
      EXPECT_FALSE(fs::exists(Ledger() / "planted.txt"));
    }
  }
}

// Another user listens on the channel root reports to (no requester: root's own). The run gives
// up after the first report it could not deliver instead of trying each one.
TEST_F(RootRun, StatusChannelTakenByAnotherUserCostsTheRunOneAttempt) {
  Install("Ledger", "ledger", "1.0.0.0");
  WriteNames(ProgramSettings());
  Offer();
  const std::string base = "vostrel-squat-" + std::to_string(::getpid());
  const std::string name = base + "-0";

  int ready[2], done[2], counted[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  ASSERT_EQ(::pipe(counted), 0);
  const pid_t squatter = ::fork();
  if (squatter == 0) {
    // Listens as "nobody" and never takes a message; counts the connections at the end.
    if (::setgid(kAttacker) != 0 || ::setuid(kAttacker) != 0) ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 128) != 0) ::_exit(2);
    char byte = 'r';
    if (::write(ready[1], &byte, 1) != 1 || ::read(done[0], &byte, 1) != 1) ::_exit(3);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    int count = 0;
    for (int client; (client = ::accept(fd, nullptr, nullptr)) >= 0; ++count) ::close(client);
    if (::write(counted[1], &count, sizeof count) != sizeof count) ::_exit(4);
    ::_exit(0);
  }
  ASSERT_GT(squatter, 0);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  const TindroveRun run = Run({"/auto", "/silent"}, "", {{"VOSTREL_STATUS_PIPE", base}, {"PKEXEC_UID", std::nullopt}});
  ASSERT_EQ(::write(done[1], &byte, 1), 1);
  int connections = -1;
  ASSERT_EQ(::read(counted[0], &connections, sizeof connections), static_cast<ssize_t>(sizeof connections));
  int status = 0;
  ASSERT_EQ(::waitpid(squatter, &status, 0), squatter);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], done[0], done[1], counted[0], counted[1]}) ::close(fd);

  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(InstalledVersion(), "1.000.0.0001") << "the run went on without its reports";
  EXPECT_EQ(connections, 1) << "each report after the first refused one tried the channel again";
}

}  // namespace
