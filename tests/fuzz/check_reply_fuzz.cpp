// The update server's check reply through the engine: modules it names, the names table, offers
// and data files for the requests, and the merge into "recent.xml". The input is the reply, then
// after a NUL byte the "recent.xml" already in the settings folder (none without a NUL).
#include <cstdint>
#include <cstdlib>

#include "engine/app_access.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "engine/update_engine.h"

namespace {

// A machine with Ledger 1.0.0.0 installed, with one module folder and a data file installed.
void MakeMachine() {
  static const bool made = [] {
    const std::string root = fuzz::FreshFolder("machine");
    ::setenv("VOSTREL_ROOT", root.c_str(), 1);
    fuzz::WriteScratch("machine/registry/HKEY_LOCAL_MACHINE/Software/Vostrel/Ledger/Settings/InstallPath",
                       root + "/apps/ledger");
    fuzz::FreshFolder("machine/apps/ledger/config/clients/reports");
    fuzz::FreshFolder("machine/apps/ledger/updates");
    fuzz::WriteScratch("machine/apps/ledger/updates/Ledgerrates.xml", "<rates/>");
    SetSubkey(L"");
    return true;
  }();
  (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  MakeMachine();
  const auto [reply, recent] = fuzz::SplitAtNul(data, size);
  const std::string settings = fuzz::FreshFolder("settings");
  SetSettingsFolder(platform::FromUtf8(settings));
  if (reply.size() < size) fuzz::WriteScratch("settings/recent.xml", recent);

  UpdateEngine engine;
  engine.requests.push_back(new UpdateRequestApp(L"Ledger", L"", L"1.0.0.0"));
  engine.requests.push_back(new UpdateRequestApp(L"Ledger", L"reports", L"1.0.0.0"));
  engine.requests.push_back(new UpdateRequestApp(L"Payroll", L"", L"2024.1.0.0"));
  engine.ReadCheckReply(reply);
  return 0;
}
