// An application's client-module list in the settings folder: read with the module folders,
// rewritten, then an installed module recorded in it.
#include <cstdint>

#include "engine/app_access.h"
#include "fuzz_support.h"
#include "engine/installed_app.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static const std::string install = [] {
    const std::string folder = fuzz::FreshFolder("ledger");
    fuzz::FreshFolder("ledger/config/clients/Reports");
    fuzz::FreshFolder("ledger/images/clients/cmn_shared");
    return folder;
  }();
  const std::string settings = fuzz::FreshFolder("settings");
  SetSettingsFolder(platform::FromUtf8(settings));
  SetSubkey(L"");
  fuzz::WriteScratch("settings/Ledger-client.xml", data, size);

  InstalledApp app;
  app.name = L"Ledger";
  app.install_path = platform::FromUtf8(install);
  app.LoadClientList();
  RecordInstalledModule(L"Ledger", L"reports", L"1.2.3.4");
  return 0;
}
