/*
 * Turns resource files into item trees in two lazy steps. A request for a file parses it under the
 * cache's lock and keeps the entry. A request for an object then goes to that entry, which passes
 * the node to the handler of its class and keeps the tree that comes back; this step runs after
 * the lock is released.
 */
#include "gui/loader/loader_cache.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <wx/log.h>

#include "gui/loader/item_handler.h"
#include "gui/loader/loader.h"

namespace gui {


// ---- LoaderCacheFile --------------------------------------------------------------------------

LoaderCacheFile::~LoaderCacheFile() { ClearItems(); }

void LoaderCacheFile::ClearItems() {
  for (auto& entry : items_) delete entry.second;
  items_.clear();
}

bool LoaderCacheFile::Parse(const wxString& fileName) {
  ClearItems();
  // The index holds bare pointers into the document's nodes, so it is emptied before the document
  // is replaced.
  objects_.clear();
  fileName_.clear();
  document_ = wxXmlDocument();
  // Refused before a tree is built: the loader and the tree's own destructor recurse per level.
  {
    std::ifstream file(fileName.utf8_string(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string encoding;
    // A file that cannot be opened skips the guard, so that the load below reports it.
    const util::XmlRead guard = file ? util::GuardXml(bytes.str(), kMaxResourceDepth, &encoding) : util::XmlRead::kOk;
    if (guard == util::XmlRead::kTooDeep) {
      wxLogError("Resource file '%s' is nested more than %d levels deep and is not read.", fileName,
                 kMaxResourceDepth);
      return true;
    }
    if (guard == util::XmlRead::kUnknownEncoding) {
      wxLogError("Resource file '%s' declares the encoding \"%s\", which cannot be read, and is not read.", fileName,
                 wxString::FromUTF8(encoding));
      return true;
    }
  }
  // The XML library reports a missing or malformed file to the log itself.
  document_.Load(fileName, "UTF-8");
  wxXmlNode* root = document_.IsOk() ? document_.GetRoot() : nullptr;
  if (!root) return true;
  // Set only once there is a root: a refused or unreadable file leaves the name empty.
  fileName_ = fileName;
  if (root->GetName() != "resource") return false;
  // The index ends at the first child that is not an object: a comment hides what follows it.
  for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "object") break;
    // Of two objects with one name the later wins.
    objects_[child->GetAttribute("name")] = child;
  }
  return true;
}

GuiContainer* LoaderCacheFile::GetItem(const wxString& objectName) {
  const auto cached = items_.find(objectName);
  // A stored null is an answer too: an object that made no container is not built again.
  if (cached != items_.end()) return cached->second;
  const auto object = objects_.find(objectName);
  if (object == objects_.end()) return nullptr;
  GuiItemHandler* handler = FindItemHandler(object->second->GetAttribute("class"));
  if (!handler) return nullptr;
  // The name stays in the set while the handler runs, so a tree that asks for itself gets null
  // instead of recursing without end. That null is not stored.
  if (!building_.insert(objectName).second) return nullptr;
  GuiItem* built = handler->ReadNode(object->second, nullptr, fileName_);
  building_.erase(objectName);
  auto* container = dynamic_cast<GuiContainer*>(built);
  // An item of another kind has no owner, so it is deleted here.
  if (!container) delete built;
  items_[objectName] = container;
  return container;
}

// ---- LoaderCache ------------------------------------------------------------------------------

LoaderCache::~LoaderCache() { Clear(); }

LoaderCacheFile* LoaderCache::LoadLocked(const wxString& fileName) {
  auto& entry = files_[fileName];
  if (!entry) {
    // The entry stays even when parsing fails, so the file is not read again before Clear.
    entry = std::make_unique<LoaderCacheFile>();
    entry->Parse(fileName);
  }
  return entry.get();
}

bool LoaderCache::Load(const wxString& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  LoadLocked(fileName);
  return true;
}

LoaderCacheFile* LoaderCache::GetFile(const wxString& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  return LoadLocked(fileName);
}

bool LoaderCache::IsLoaded(const wxString& fileName) const { return files_.count(fileName) != 0; }

void LoaderCache::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  // Deletes the item trees too, so pointers from GetFile and GetItem end here.
  files_.clear();
}

GuiContainer* GetResourceItem(const wxString& fileName, const wxString& objectName) {
  LoaderCache* cache = GetLoaderCache();
  return cache ? cache->GetFile(fileName)->GetItem(objectName) : nullptr;
}

bool IsResourceFileLoaded(const wxString& fileName) {
  LoaderCache* cache = GetLoaderCache();
  return cache && cache->IsLoaded(fileName);
}

}  // namespace gui
