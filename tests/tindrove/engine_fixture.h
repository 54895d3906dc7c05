// A machine of its own for each test: machine root, settings folder and working directory in a
// temporary folder, with helpers that lay out registry keys, install folders and files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/app_access.h"
#include "test_support.h"

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() : root_("VOSTREL_ROOT", dir_.path().c_str()) {
    std::filesystem::create_directories(settings());
    SetSettingsFolder(settings().wstring());
    SetSubkey(L"");
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_.path() / "cwd");
    std::filesystem::current_path(dir_.path() / "cwd");
  }
  ~MachineTest() override {
    std::filesystem::current_path(oldCwd_);
    SetSettingsFolder(L"");
    SetSubkey(L"");
    SetEngine(nullptr);
  }

  std::filesystem::path settings() const { return dir_.path() / "settings"; }
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
    return dir_.Write(relative, bytes);
  }
  // "config.xml" in the working directory.
  void WriteConfig(const std::string& xml) const { Write("cwd/config.xml", xml); }

  testsupport::TempDir dir_;
  testsupport::ScopedEnv root_;
  std::filesystem::path oldCwd_;
};

#include "platform/executable.h"
#include "platform/platform.h"

// Registry and install folders of applications.
class InstalledMachine : public MachineTest {
 protected:
  static constexpr const char* kCurrent = "registry/HKEY_LOCAL_MACHINE/Software/Vostrel/";
  static constexpr const char* kEarlier = "registry/HKEY_LOCAL_MACHINE/Software/Harbelane Software/";

  // An application key with its InstallPath, below the key's settings (or a subkey's).
  void AddKey(const char* vendor, const std::string& key, const std::string& installPath,
              const std::string& subkey = "") const {
    Write(std::string(vendor) + key + (subkey.empty() ? "" : "/" + subkey) + "/Settings/InstallPath", installPath);
  }
  // A program file with a version block in the install folder below the machine root.
  std::string AddProgram(const std::string& folder, const std::string& name, const std::string& version) const {
    Write("apps/" + folder + "/" + name + platform::ToUtf8(platform::kExecutableSuffix), ProgramBytes(version));
    return (dir_.path() / "apps" / folder).string();
  }
  static std::string ProgramBytes(const std::string& version);

  // Zips the files (name -> bytes; a name ending in "*" is made executable) into the settings
  // folder under the archive's name.
  void Archive(const std::string& name, const std::map<std::string, std::string>& files) const {
    const std::filesystem::path source = dir_.path() / ("zip-" + name);
    for (const auto& [file, bytes] : files) {
      const bool exec = file.back() == '*';
      const std::string plain = exec ? file.substr(0, file.size() - 1) : file;
      const auto path = dir_.Write("zip-" + name + "/" + plain, bytes);
      std::filesystem::permissions(path, exec ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
    }
    const std::string command =
        "cd '" + source.string() + "' && zip -q -r -D '" + (settings() / name).string() + "' .";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove_all(source);
  }
};

// A program file carrying a version record the way Windows resources hold it.
inline std::string InstalledMachine::ProgramBytes(const std::string& version) {
  if (version.empty()) return "MZ no version record";
  uint32_t part[4] = {};
  size_t at = 0;
  for (uint32_t& p : part) {
    const size_t dot = version.find('.', at);
    p = static_cast<uint32_t>(std::stoul(version.substr(at, dot - at)));
    at = dot + 1;
  }
  std::string bytes = "MZ header";
  for (char c : std::string("VS_VERSION_INFO")) bytes += {c, '\0'};
  bytes += std::string(4, '\0');  // the key's NUL and padding
  for (uint32_t v : {0xFEEF04BDu, 0x00010000u, part[0] << 16 | part[1], part[2] << 16 | part[3]})
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
  return bytes + std::string(36, '\0');
}

#include <openssl/evp.h>

#include "net/download_agent.h"
#include "util/c_number.h"
#include "servers/update_server.h"

// The MD5 digest of the bytes as lower-case hex text, as the server announces it.
inline std::wstring Md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
  std::wstring hex;
  for (unsigned int i = 0; i < length; ++i) hex += util::CFormat(L"%02x", digest[i]);
  return hex;
}

// A local update server that the engine reaches through VOSTREL_UPDATE_URL, trusting its CA
// through "ca-bundle.crt" and mode "openssl" in the working directory `cwd`.
struct LocalServer {
  explicit LocalServer(const std::filesystem::path& cwd)
      : url("VOSTREL_UPDATE_URL", server.Url().c_str()),
        proxy1("https_proxy", nullptr),
        proxy2("HTTPS_PROXY", nullptr),
        proxy3("all_proxy", nullptr),
        proxy4("ALL_PROXY", nullptr) {
    server.WriteCaBundle(cwd / "ca-bundle.crt");
    std::ofstream(cwd / "config.xml") << "<config><mode>openssl</mode></config>";
  }

  testsupport::UpdateServer server;
  testsupport::ScopedEnv url, proxy1, proxy2, proxy3, proxy4;
};

class ServerMachine : public InstalledMachine {
 protected:
  ServerMachine() : local_(dir_.path() / "cwd"), server_(local_.server) {}
  // The bodies of the requests the server received, in order.
  std::vector<std::string> Bodies() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests()) out.push_back(r.body);
    return out;
  }

  LocalServer local_;
  testsupport::UpdateServer& server_;
};
