// The process-wide cache of resource files: each file is parsed once, on its first request, and
// each top-level object's item tree is built once and shared by every window made from it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <wx/string.h>
#include <wx/xml/xml.h>

#include "util/xml_document.h"

namespace gui {

class GuiContainer;

// The deepest nesting of elements a resource file may have (the root counts as 1): the limit of
// every XML document read from outside. Real files stay near 10; items and windows are built by
// recursion, one level per element.
constexpr int kMaxResourceDepth = util::kMaxXmlDepth;

class LoaderCacheFile {
 public:
  LoaderCacheFile() = default;
  ~LoaderCacheFile();
  LoaderCacheFile(const LoaderCacheFile&) = delete;
  LoaderCacheFile& operator=(const LoaderCacheFile&) = delete;

  // Reads the document and indexes its top-level objects. A missing or unreadable file, or one
  // nested deeper than kMaxResourceDepth or declaring an encoding that cannot be read (each
  // refused with a log line), leaves the entry without objects; false only for a root that is
  // not `resource`.
  bool Parse(const wxString& fileName);
  // The item of a top-level object, built on the first request; null when there is none.
  GuiContainer* GetItem(const wxString& objectName);
  const wxString& GetFileName() const { return fileName_; }

 private:
  void ClearItems();

  wxString fileName_;
  wxXmlDocument document_;
  std::map<wxString, wxXmlNode*> objects_;
  std::map<wxString, GuiContainer*> items_;
  // Objects whose items are being built: a request for one of them is a cycle and gets null.
  std::set<wxString> building_;
};

class LoaderCache {
 public:
  LoaderCache() = default;
  ~LoaderCache();
  LoaderCache(const LoaderCache&) = delete;
  LoaderCache& operator=(const LoaderCache&) = delete;

  // Parses the file on its first request; names compare as exact text.
  bool Load(const wxString& fileName);
  // The entry, loaded when needed; never null.
  LoaderCacheFile* GetFile(const wxString& fileName);
  bool IsLoaded(const wxString& fileName) const;
  void Clear();

 private:
  LoaderCacheFile* LoadLocked(const wxString& fileName);

  std::map<wxString, std::unique_ptr<LoaderCacheFile>> files_;
  std::mutex lock_;
};

// The process's cache between InitLoader and ShutdownLoader; null outside.
LoaderCache* GetLoaderCache();

// The item of an object of a resource file; null without a running loader.
GuiContainer* GetResourceItem(const wxString& fileName, const wxString& objectName);
bool IsResourceFileLoaded(const wxString& fileName);

}  // namespace gui
