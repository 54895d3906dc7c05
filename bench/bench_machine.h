// The machine the whole-program benchmarks run tindrove on: a machine root with Ledger 1.0.0.0
// installed and known by name from an earlier check, and a working folder that trusts the local
// update server. Proxies are cleared so the server is reached directly.
#pragma once

#include <cstdlib>
#include <string>

#include "servers/update_server.h"
#include "test_support.h"

namespace bench {

// Folders "root" (the machine) and "work" (the working folder) below the directory.
inline void WriteLedgerMachine(const testsupport::TempDir& dir, const testsupport::UpdateServer& server) {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
    ::unsetenv(name);
  std::string program = "MZ bench";
  for (char c : std::string("VS_VERSION_INFO")) program += {c, '\0'};
  program += std::string(4, '\0');
  program += std::string("\xbd\x04\xef\xfe\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00", 16);
  program += std::string(36, '\0');
  dir.Write("root/c/Apps/Ledger/ledger", program);
  dir.Write("root/registry/HKEY_LOCAL_MACHINE/Software/Vostrel/Ledger/Settings/InstallPath",
            (dir.path() / "root/c/Apps/Ledger").string());
  dir.Write("root/c/ProgramData/Vostrel/Vostrel Updater/recent.xml",
            "<update><names><name short=\"ledger\" full=\"Vostrel Ledger\"/></names></update>");
  dir.Write("work/config.xml", "<config><mode>openssl</mode></config>");
  server.WriteCaBundle(dir.path() / "work/ca-bundle.crt");
}

}  // namespace bench
