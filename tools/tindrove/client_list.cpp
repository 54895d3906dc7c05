// The client-module list of an application: settings folder + app + subkey + "-client.xml".
#include <algorithm>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "app_access.h"
#include "installed_app.h"
#include "util/string_helpers.h"
#include "xml_file.h"

namespace {

const wchar_t kNoVersion[] = L"0.0.0.0";

// The entry's version; one shorter than seven characters is rewritten as "0.0.0.0" (`changed`).
std::wstring EntryVersion(wxXmlNode* entry, bool& changed) {
  std::wstring version = entry->GetAttribute("ver", wxString()).ToStdWstring();
  if (version.size() < 7) {
    changed = true;
    // AddAttribute appends without looking for the same name, so the old "ver" has to go first or
    // the entry would carry two.
    entry->DeleteAttribute("ver");
    entry->AddAttribute("ver", kNoVersion);
    version = kNoVersion;
  }
  return version;
}

bool IsClientEntry(const wxXmlNode* node) {
  return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == "client";
}

// The caller owns the new node until it is added to a tree.
wxXmlNode* NewEntry(const std::wstring& module, const std::wstring& version) {
  auto* entry = new wxXmlNode(wxXML_ELEMENT_NODE, "client");
  entry->AddAttribute("client", module);
  entry->AddAttribute("ver", version);
  return entry;
}

}  // namespace

// For example, app "shop" with subkey "2" gives "shop2-client.xml" in the settings folder.
std::wstring ClientListPath(const std::wstring& app) {
  return GetSettingsFolder() + L"/" + app + GetSubkey() + L"-client.xml";
}

// Adds to `names` without clearing it, so calls for several folders merge. Names are lower-cased
// before the duplicate check: "Abc" in one folder and "abc" in another give one module. A missing
// or unreadable folder adds nothing.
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

// Rebuilds `clients` from the module folders first and the stored list second, and brings the list
// up to date on the way. Entries without a folder stay in the file, but only those starting with
// "cmn_" also reach `clients`.
bool InstalledApp::LoadClientList() {
  std::vector<std::wstring> modules;
  for (const wchar_t* folder : {L"/config/clients", L"/images/clients", L"/reports/clients"})
    CollectClientFolders(modules, install_path + folder);

  const std::wstring path = ClientListPath(name);
  wxXmlDocument doc;
  {
    wxLogNull quiet;
    if (wxFileName::FileExists(path)) doc.Load(path, "UTF-8");
  }
  // A list that needs no change is not written again: every check run reads it.
  bool changed = false;
  // A missing or unreadable list is replaced by an empty one, which the loop below fills with
  // every module found, at version 0.0.0.0.
  if (!doc.IsOk() || !doc.GetRoot()) {
    changed = true;
    doc = wxXmlDocument();
    doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "clients"));
    doc.SetVersion("1.0");
    doc.SetFileEncoding("UTF-8");
  }
  wxXmlNode* root = doc.GetRoot();

  clients.clear();
  for (const auto& module : modules) {
    wxXmlNode* entry = root->GetChildren();
    while (entry && !(IsClientEntry(entry) && entry->GetAttribute("client", wxString()) == module))
      entry = entry->GetNext();
    if (entry) {
      clients.emplace_back(module, EntryVersion(entry, changed));
    } else {
      changed = true;
      root->AddChild(NewEntry(module, kNoVersion));
      clients.emplace_back(module, kNoVersion);
    }
  }
  // Common modules come from the list even without a folder; each module is listed once.
  for (wxXmlNode* entry = root->GetChildren(); entry; entry = entry->GetNext()) {
    if (!IsClientEntry(entry)) continue;
    const std::wstring module = entry->GetAttribute("client", wxString()).ToStdWstring();
    // rfind from position 0 can match only at the start, so this is a prefix test.
    if (module.rfind(L"cmn_", 0) != 0) continue;
    const std::wstring version = EntryVersion(entry, changed);
    // A common module that also has a folder was already added by the loop above.
    const bool listed = std::any_of(clients.begin(), clients.end(), [&](const ClientModule& m) { return m.first == module; });
    if (!listed) clients.emplace_back(module, version);
  }

  if (!changed) return true;
  wxLogNull quiet;
  SaveXmlFile(doc, path, wxXML_NO_INDENTATION);
  return true;
}

// Stores the version of a module in the application's list, adding an entry when it has none.
// Without a list file nothing is recorded; LoadClientList is what creates the file.
void RecordInstalledModule(const std::wstring& app, const std::wstring& module, const std::wstring& version) {
  const std::wstring path = ClientListPath(app);
  if (!wxFileName::FileExists(path)) return;
  wxLogNull quiet;
  wxXmlDocument doc;
  doc.Load(path, "UTF-8");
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
  SaveXmlFile(doc, path, wxXML_NO_INDENTATION);
}
