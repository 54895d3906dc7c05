#include "util/settings_file.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

namespace util {

namespace {

std::unique_ptr<SettingsFile>& InstalledFile() {
  static std::unique_ptr<SettingsFile> file;
  return file;
}

}  // namespace

wxXmlNode* LoadSettingsNode(const std::wstring& path, const std::wstring& elementName, const std::wstring& name) {
  const wxString file(path);
  if (!wxFileExists(file)) return nullptr;
  wxXmlDocument doc;
  if (!doc.Load(file, "UTF-8")) {
    wxLogNull quiet;
    wxRemoveFile(file);
    return nullptr;
  }
  const wxXmlNode* root = doc.GetRoot();
  if (!root) return nullptr;
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == elementName &&
        child->GetAttribute("name", wxString()) == name)
      return new wxXmlNode(*child);
  }
  return nullptr;
}

bool SaveSettingsNode(const std::wstring& path, wxXmlNode* node) {
  std::unique_ptr<wxXmlNode> owned(node);
  if (!owned) return false;
  const wxString file(path);
  wxXmlDocument doc;
  if (wxFileExists(file)) {
    if (!doc.Load(file, "UTF-8")) return false;
  } else {
    doc.SetFileEncoding("UTF-8");
  }
  if (!doc.GetRoot()) doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "settings"));
  wxXmlNode* root = doc.GetRoot();

  // The defaults differ on purpose: two items without a "name" never match each other.
  const wxString key = owned->GetAttribute("name", "nodeName");
  for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetAttribute("name", "srcName") == key && child->GetType() == owned->GetType() &&
        child->GetName() == owned->GetName()) {
      root->RemoveChild(child);
      delete child;
      break;
    }
  }
  root->AddChild(owned.release());
  return doc.Save(file, 2);
}

std::unique_ptr<SettingsFile> SetSettingsFile(std::unique_ptr<SettingsFile> file) {
  InstalledFile().swap(file);
  return file;
}

const SettingsFile* GetSettingsFile() { return InstalledFile().get(); }

wxXmlNode* LoadSettingsNode(const std::wstring& elementName, const std::wstring& name) {
  const SettingsFile* file = GetSettingsFile();
  return file ? LoadSettingsNode(file->Path(), elementName, name) : nullptr;
}

bool SaveSettingsNode(wxXmlNode* node) {
  const SettingsFile* file = GetSettingsFile();
  if (!file) {
    delete node;
    return false;
  }
  return SaveSettingsNode(file->Path(), node);
}

}  // namespace util
