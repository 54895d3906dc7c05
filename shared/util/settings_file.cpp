#include "util/settings_file.h"

#include <wx/xml/xml.h>

#include "platform/file_replace.h"
#include "util/debug_output.h"
#include "util/xml_document.h"

namespace util {

namespace {

std::unique_ptr<SettingsFile>& InstalledFile() {
  static std::unique_ptr<SettingsFile> file;
  return file;
}

}  // namespace

wxXmlNode* LoadSettingsNode(const std::wstring& path, const std::wstring& elementName, const std::wstring& name) {
  wxXmlDocument doc;
  std::wstring error;
  const XmlRead read = LoadXmlFile(doc, path, &error);
  if (read != XmlRead::kOk) {
    // A damaged file stays where it is: the next save replaces it, and another process may be
    // about to.
    if (read != XmlRead::kMissing) DebugOutput(error);
    return nullptr;
  }
  const wxXmlNode* root = doc.GetRoot();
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
  // Read, merge and write under the lock, so that concurrent writers keep each other's items.
  const platform::FileLock lock(LockPathFor(path));
  wxXmlDocument doc;
  std::wstring error;
  const XmlRead read = LoadXmlFile(doc, path, &error);
  if (read != XmlRead::kOk && read != XmlRead::kMissing) {
    // Nothing in it can be read any more; the new item starts a new file in its place.
    DebugOutput(error + L"; it is replaced");
    doc = wxXmlDocument();
  }
  if (!doc.GetRoot()) {
    doc.SetFileEncoding("UTF-8");
    doc.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "settings"));
  }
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
  if (SaveXmlFile(doc, path, 2, &error)) return true;
  DebugOutput(error);
  return false;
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
