// Named items of a component's state kept in a small XML file, one element per item.
#pragma once

#include <memory>
#include <string>

class wxXmlNode;

namespace util {

// A deep copy of the root's first child element named elementName whose attribute "name"
// equals name; the caller owns it. Null when there is no file or no such element. A file that
// is not readable XML, or nests deeper than util::kMaxXmlDepth, gives null and is reported to
// the debug output; it stays, and the next save replaces it.
wxXmlNode* LoadSettingsNode(const std::wstring& path, const std::wstring& elementName, const std::wstring& name);

// Takes ownership of node and stores it as the root's last child, replacing the first child
// of the same element name and "name" attribute. Starts the file with a root "settings" when
// there is none, or when the existing file cannot be read (it is replaced). Reads, merges and
// writes under a lock file beside it (util::LockPathFor), and writes the file whole: false, with
// the old file as it was, when it cannot be written.
bool SaveSettingsNode(const std::wstring& path, wxXmlNode* node);

// The framework's process-wide settings file, when one is installed.
class SettingsFile {
 public:
  explicit SettingsFile(std::wstring path) : path_(std::move(path)) {}
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

// Installs the process-wide settings file (null removes it); returns the previous one.
std::unique_ptr<SettingsFile> SetSettingsFile(std::unique_ptr<SettingsFile> file);
// The installed settings file, or null.
const SettingsFile* GetSettingsFile();

// The same operations on the installed settings file. Without one, loading gives null and
// saving deletes the node and gives false.
wxXmlNode* LoadSettingsNode(const std::wstring& elementName, const std::wstring& name);
bool SaveSettingsNode(wxXmlNode* node);

}  // namespace util
