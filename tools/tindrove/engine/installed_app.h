// The maker's applications installed on this machine, found in the registry.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/application_names.h"

using ClientModule = std::pair<std::wstring, std::wstring>;  // (name, version)

struct InstalledApp {
  std::wstring name;          // short name, also the program's base name
  std::wstring version;       // of the program; "0.0.0.0" without a version block
  std::wstring install_path;  // InstallPath from the registry, with "/" separators
  std::vector<ClientModule> clients;
  bool needs_elevation = false;  // the current user cannot write the install path

  // Fills `clients` from the module folders and the client-module list, and rewrites the list.
  bool LoadClientList();
};

// The applications under the current vendor key, then those under the earlier one. When a subkey
// finds nothing under either, it is cleared for the rest of the run and the scan runs without it.
std::vector<InstalledApp> GetInstalledApps(const std::wstring& subkey);
std::vector<InstalledApp> ScanInstalledApps(const std::wstring& subkey, bool earlierName);

// The application whose program stands in the folder: the first short name of the table whose
// program exists there and carries a version block; without one, the first whose file exists.
// Empty when none does.
std::wstring ApplicationIn(const std::wstring& installPath, const ApplicationNames& names);

// The program file of an application in its install folder.
std::wstring ProgramPath(const std::wstring& installPath, const std::wstring& name);

// Makes Wine prefer the native msvcp140 for the program; only used under Wine.
void SetWineDllOverride(const std::wstring& name);

// Appends the lower-cased names of the folder's subfolders that the list does not hold yet.
void CollectClientFolders(std::vector<std::wstring>& names, const std::wstring& folder);

// The client-module list file of an application.
std::wstring ClientListPath(const std::wstring& app);

// Records the installed version of a module in the application's list, when the list exists.
void RecordInstalledModule(const std::wstring& app, const std::wstring& module, const std::wstring& version);
