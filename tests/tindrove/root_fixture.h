// Runs of the built program as root against files another user ("nobody") planted, with canary
// files owned by root outside the install folder that nothing may change.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "program_fixture.h"

namespace roottest {

constexpr uid_t kStranger = 65534;  // "nobody"

// Runs `body` in a forked child as "nobody"; whether it ended well.
inline bool AsStranger(const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kStranger) != 0 || ::setuid(kStranger) != 0) ::_exit(100);
    ::umask(022);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every file, folder and link below root with its owner, mode and bytes (or where it leads).
inline std::map<std::string, std::string> States(const fs::path& root) {
  std::map<std::string, std::string> states;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    std::string state = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode & 07777) + " ";
    if (S_ISLNK(st.st_mode))
      state += "-> " + fs::read_symlink(it->path()).string();
    else if (S_ISDIR(st.st_mode))
      state += "<folder>";
    else
      state += testsupport::ReadFile(it->path());
    states[fs::relative(it->path(), root).string()] = state;
  }
  return states;
}

inline unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

inline uid_t OwnerOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// A machine whose folders "nobody" can reach, Ledger 1.0.0.0 installed, and a server that offers
// Ledger 1.0.0.1 (with a file in "reports") and the data file "rates".
class RootMachine : public TindroveProgram {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: that a run as root acts on nothing another user can change "
                                          "stays untested";
    fs::permissions(dir_.path(), fs::perms(0755));
    Install("Ledger", "ledger", "1.0.0.0");
    Write("apps/Ledger/whatsnew.txt", "1.0.0.0");
    WriteNames(ProgramSettings());
    const fs::path archive = dir_.path() / "catalogue/ledger-1.0.0.1.zip";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(testzip::Write(archive, {{"ledger", ProgramBytes("1.0.0.1")},
                                         {"whatsnew.txt", "1.0.0.1"},
                                         {"reports/summary.txt", "summary"}}));
    server_.SetArchive("ledger", "", "1.0.0.1", testsupport::Reply::File(archive));
    server_.SetDataFile("ledger", "rates", testsupport::Reply::Ok("<rates/>"));
    server_.SetCheckReply(testsupport::Reply::Ok(
        "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names>"
        "<app app=\"ledger\" ver=\"1.0.0.1\" md5=\"" + platform::ToUtf8(Md5Hex(testsupport::ReadFile(archive))) +
        "\">New</app><data app=\"ledger\"><file file=\"rates\" name=\"Rates\">Rates</file></data></update>"));
    // Root's files outside every install folder.
    Write("canary/victim", "victim");
    Write("canary/replace-me", "replace me");
    Write("canary/third-client.xml", "<clients/>");
    Write("canary/summary.txt", "root only");
    Write("canary/rates", "root only");
    fs::permissions(dir_.path() / "canary/summary.txt", fs::perms(0600));
    fs::permissions(dir_.path() / "canary/rates", fs::perms(0600));
    canaries_ = States(Canary());
  }

  fs::path Ledger() const { return dir_.path() / "apps/Ledger"; }
  fs::path Canary() const { return dir_.path() / "canary"; }
  std::string InstalledVersion() const {
    return platform::ToUtf8(util::GetFileVersionString((Ledger() / "ledger").wstring()));
  }

  std::map<std::string, std::string> canaries_;
};

}  // namespace roottest
