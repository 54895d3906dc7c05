#include "gui/loader/loader_cache.h"

#include <algorithm>
#include <vector>

#include <wx/log.h>

#include "gui/loader/item_handler.h"
#include "gui/loader/loader.h"

namespace gui {

namespace {

// The element depth of the tree below the node (the node counts as 1), or limit + 1 as soon as
// it goes past the limit. Walks without recursion.
int ElementDepth(const wxXmlNode* top, int limit) {
  int deepest = 0;
  int depth = 1;
  const wxXmlNode* node = top;
  while (node) {
    deepest = std::max(deepest, depth);
    if (deepest > limit) return deepest;
    const wxXmlNode* child = node->GetChildren();
    while (child && child->GetType() != wxXML_ELEMENT_NODE) child = child->GetNext();
    if (child) {
      node = child;
      ++depth;
      continue;
    }
    // Up to the nearest element with a later sibling element.
    while (node && node != top) {
      const wxXmlNode* next = node->GetNext();
      while (next && next->GetType() != wxXML_ELEMENT_NODE) next = next->GetNext();
      if (next) break;
      node = node->GetParent();
      --depth;
    }
    if (!node || node == top) break;
    node = node->GetNext();
    while (node->GetType() != wxXML_ELEMENT_NODE) node = node->GetNext();
  }
  return deepest;
}

// Frees a tree leaf by leaf: the nodes' own destructors recurse once per level.
void DeleteTree(wxXmlNode* top) {
  std::vector<wxXmlNode*> above;
  wxXmlNode* node = top;
  while (node) {
    if (wxXmlNode* child = node->GetChildren()) {
      node->RemoveChild(child);
      above.push_back(node);
      node = child;
      continue;
    }
    delete node;
    if (above.empty()) break;
    node = above.back();
    above.pop_back();
  }
}

}  // namespace

// ---- LoaderCacheFile --------------------------------------------------------------------------

LoaderCacheFile::~LoaderCacheFile() { ClearItems(); }

void LoaderCacheFile::ClearItems() {
  for (auto& entry : items_) delete entry.second;
  items_.clear();
}

bool LoaderCacheFile::Parse(const wxString& fileName) {
  ClearItems();
  objects_.clear();
  fileName_.clear();
  document_ = wxXmlDocument();
  // The XML library reports a missing or malformed file to the log itself.
  document_.Load(fileName, "UTF-8");
  wxXmlNode* root = document_.IsOk() ? document_.GetRoot() : nullptr;
  if (!root) return true;
  if (ElementDepth(root, kMaxResourceDepth) > kMaxResourceDepth) {
    wxLogError("Resource file '%s' is nested more than %d levels deep and is not read.", fileName, kMaxResourceDepth);
    DeleteTree(document_.DetachRoot());
    document_ = wxXmlDocument();
    return true;
  }
  fileName_ = fileName;
  if (root->GetName() != "resource") return false;
  // The index ends at the first child that is not an object: a comment hides what follows it.
  for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "object") break;
    objects_[child->GetAttribute("name")] = child;
  }
  return true;
}

GuiContainer* LoaderCacheFile::GetItem(const wxString& objectName) {
  const auto cached = items_.find(objectName);
  if (cached != items_.end()) return cached->second;
  const auto object = objects_.find(objectName);
  if (object == objects_.end()) return nullptr;
  GuiItemHandler* handler = FindItemHandler(object->second->GetAttribute("class"));
  if (!handler) return nullptr;
  if (!building_.insert(objectName).second) return nullptr;
  GuiItem* built = handler->ReadNode(object->second, nullptr, fileName_);
  building_.erase(objectName);
  auto* container = dynamic_cast<GuiContainer*>(built);
  if (!container) delete built;
  items_[objectName] = container;
  return container;
}

// ---- LoaderCache ------------------------------------------------------------------------------

LoaderCache::~LoaderCache() { Clear(); }

LoaderCacheFile* LoaderCache::LoadLocked(const wxString& fileName) {
  auto& entry = files_[fileName];
  if (!entry) {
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
