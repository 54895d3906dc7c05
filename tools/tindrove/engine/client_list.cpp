// The client-module list of an application: settings folder + app + subkey + "-client.xml".
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include <unistd.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "engine/app_access.h"
#include "engine/archive.h"
#include "engine/installed_app.h"
#include "engine/settings_read.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/xml_document.h"

namespace {

const wchar_t kNoVersion[] = L"0.0.0.0";

// The entry's version; one shorter than seven characters is rewritten as "0.0.0.0" (`changed`).
std::wstring EntryVersion(wxXmlNode* entry, bool& changed) {
  std::wstring version = entry->GetAttribute("ver", wxString()).ToStdWstring();
  if (version.size() < 7) {
    changed = true;
    entry->DeleteAttribute("ver");
    entry->AddAttribute("ver", kNoVersion);
    version = kNoVersion;
  }
  return version;
}

bool IsClientEntry(const wxXmlNode* node) {
  return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == "client";
}

wxXmlNode* NewEntry(const std::wstring& module, const std::wstring& version) {
  auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "client");
  entry->AddAttribute("client", module);
  entry->AddAttribute("ver", version);
  return entry;
}

// An ordinary user's list beside the machine's: a module that root's runs installed counts at the
// version root recorded when that is newer, and a common module root installed is listed too, so
// the user's check asks for what is really installed.
void TakeMachineVersions(const std::wstring& own, const std::wstring& machine, wxXmlNode* root,
                         std::map<std::wstring, wxXmlNode*>& entries, std::vector<ClientModule>& clients,
                         bool& changed) {
  std::error_code same;
  if (::geteuid() == 0 || std::filesystem::equivalent(platform::ToUtf8(own), platform::ToUtf8(machine), same)) return;
  wxXmlDocument shared;
  if (LoadSharedXml(shared, machine) != util::XmlRead::kOk) return;
  for (const wxXmlNode* entry = shared.GetRoot()->GetChildren(); entry; entry = entry->GetNext()) {
    if (!IsClientEntry(entry)) continue;
    const std::wstring module = entry->GetAttribute("client", wxString()).ToStdWstring();
    const std::wstring version = entry->GetAttribute("ver", wxString()).ToStdWstring();
    if (module.empty() || version.size() < 7) continue;
    const auto found = entries.find(module);
    if (found == entries.end()) {
      if (module.rfind(L"cmn_", 0) != 0) continue;
      wxXmlNode* added = NewEntry(module, version);
      root->AddChild(added);
      entries.emplace(module, added);
      clients.emplace_back(module, version);
      changed = true;
      continue;
    }
    if (!IsNewerVersion(found->second->GetAttribute("ver", wxString()).ToStdWstring(), version)) continue;
    found->second->DeleteAttribute("ver");
    found->second->AddAttribute("ver", version);
    for (auto& client : clients)
      if (client.first == module) client.second = version;
    changed = true;
  }
}

}  // namespace

std::wstring ClientListPath(const std::wstring& app) {
  return GetSettingsFolder() + L"/" + app + GetSubkey() + L"-client.xml";
}

void CollectClientFolders(std::vector<std::wstring>& names, const std::wstring& folder) {
  if (!wxDir::Exists(folder)) return;
  wxLogNull quiet;
  wxDir dir(folder);
  if (!dir.IsOpened()) return;
  // Sorted, so that the list's order does not depend on the file system.
  std::vector<std::wstring> found;
  wxString sub;
  for (bool more = dir.GetFirst(&sub, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN); more; more = dir.GetNext(&sub))
    found.push_back(sub.ToStdWstring());
  std::sort(found.begin(), found.end());
  for (const auto& name : found) {
    const std::wstring lower = util::ToLower(name);
    if (std::find(names.begin(), names.end(), lower) == names.end()) names.push_back(lower);
  }
}

bool InstalledApp::LoadClientList() {
  std::vector<std::wstring> modules;
  for (const wchar_t* folder : {L"/config/clients", L"/images/clients", L"/reports/clients"})
    CollectClientFolders(modules, install_path + folder);

  const std::wstring path = ClientListPath(name);
  // As root, a settings folder switched for a link since the start is neither read nor written.
  const bool usable = MayUseSettingsFolder(path);
  // Read, merge and write under the lock: concurrent runs keep each other's entries.
  std::optional<platform::FileLock> lock;
  if (usable) lock.emplace(util::LockPathFor(path));
  wxXmlDocument doc;
  std::wstring problem;
  const util::XmlRead read = usable ? LoadSettingsXml(doc, path, &problem) : util::XmlRead::kMissing;
  // A list that needs no change is not written again: every check run reads it.
  bool changed = false;
  if (read != util::XmlRead::kOk) {
    if (read != util::XmlRead::kMissing) util::DebugOutput(problem + L"; it is replaced");
    changed = true;
    doc = wxXmlDocument();
    doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "clients"));
    doc.SetVersion("1.0");
    doc.SetFileEncoding("UTF-8");
  }
  wxXmlNode* root = doc.GetRoot();

  // The first entry of each module, found by name rather than by walking the list per folder.
  std::map<std::wstring, wxXmlNode*> entries;
  wxXmlNode* last = nullptr;
  for (wxXmlNode* entry = root->GetChildren(); entry; entry = entry->GetNext()) {
    last = entry;
    if (IsClientEntry(entry)) entries.emplace(entry->GetAttribute("client", wxString()).ToStdWstring(), entry);
  }

  clients.clear();
  for (const auto& module : modules) {
    const auto found = entries.find(module);
    if (found != entries.end()) {
      clients.emplace_back(module, EntryVersion(found->second, changed));
    } else {
      changed = true;
      wxXmlNode* entry = NewEntry(module, kNoVersion);
      root->InsertChildAfter(entry, last);  // appended without walking the list
      last = entry;
      entries.emplace(module, entry);
      clients.emplace_back(module, kNoVersion);
    }
  }
  // Common modules come from the list even without a folder; each module is listed once.
  std::set<std::wstring> listed;
  for (const auto& client : clients) listed.insert(client.first);
  for (wxXmlNode* entry = root->GetChildren(); entry; entry = entry->GetNext()) {
    if (!IsClientEntry(entry)) continue;
    const std::wstring module = entry->GetAttribute("client", wxString()).ToStdWstring();
    if (module.rfind(L"cmn_", 0) != 0) continue;
    const std::wstring version = EntryVersion(entry, changed);
    if (listed.insert(module).second) clients.emplace_back(module, version);
  }

  TakeMachineVersions(path, MachineSettingsFolder() + L"/" + name + GetSubkey() + L"-client.xml", root, entries,
                      clients, changed);

  if (!changed || !usable) return true;
  std::wstring error;
  if (!util::SaveXmlFile(doc, path, wxXML_NO_INDENTATION, &error)) util::DebugOutput(error);
  return true;
}

void RecordInstalledModule(const std::wstring& app, const std::wstring& module, const std::wstring& version) {
  const std::wstring path = ClientListPath(app);
  if (!MayUseSettingsFolder(path)) return;
  const platform::FileLock lock(util::LockPathFor(path));
  wxXmlDocument doc;
  std::wstring problem;
  const util::XmlRead read = LoadSettingsXml(doc, path, &problem);
  if (read == util::XmlRead::kMissing) return;
  if (read != util::XmlRead::kOk) {
    // Nothing in it can be read; the module's entry starts a new list in its place.
    util::DebugOutput(problem + L"; it is replaced");
    doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "clients"));
    doc.SetVersion("1.0");
    doc.SetFileEncoding("UTF-8");
  }
  if (wxXmlNode* root = doc.GetRoot()) {
    wxXmlNode* entry = root->GetChildren();
    while (entry && !(entry->GetType() == wxXML_ELEMENT_NODE && entry->GetAttribute("client", wxString()) == module))
      entry = entry->GetNext();
    if (entry) {
      entry->DeleteAttribute("ver");
      entry->AddAttribute("ver", version);
    } else {
      root->AddChild(NewEntry(module, version));
    }
  }
  std::wstring error;
  if (!util::SaveXmlFile(doc, path, wxXML_NO_INDENTATION, &error)) util::DebugOutput(error);
}
