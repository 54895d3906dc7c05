// Images loaded by name from the "image" data file on first use and kept for the run.
#pragma once

#include <map>
#include <set>
#include <string>

#include <wx/bitmap.h>

namespace util {

// A cache of objects read by name from a data file: the entry is name + extension in the
// data file registered under the key. Names compare exactly.
template <class T>
class ObjectDb {
 public:
  ObjectDb(std::wstring extension, std::wstring dataFileKey)
      : extension_(std::move(extension)), key_(std::move(dataFileKey)) {}
  virtual ~ObjectDb();
  ObjectDb(const ObjectDb&) = delete;
  ObjectDb& operator=(const ObjectDb&) = delete;

  // Forgets every object and withdraws the names published in the memory file system.
  virtual void Clear();
  // Reads the object into the cache; false when the entry cannot be had. A missing entry is
  // reported to the user unless quiet is set.
  virtual bool Load(const std::wstring& name, bool quiet);

  // The cached object, or null.
  const T* Find(const std::wstring& name) const;

 protected:
  // Reads the entry and caches what it decodes to; null when there is no entry. The entry's bytes
  // go to `bytes` when given.
  const T* ReadEntry(const std::wstring& name, bool quiet, wxBitmapType type, std::string* bytes = nullptr);

  std::wstring extension_;
  std::wstring key_;
  std::map<std::wstring, T> cache_;
  // Names added to wxWidgets' memory file system, so Clear removes exactly those.
  std::set<std::wstring> published_;
};

// The PNG form: each image is also published in the memory file system under its bare name,
// so HTML and rich-text views can show it.
class ImageDb : public ObjectDb<wxBitmap> {
 public:
  ImageDb() : ObjectDb(L".png", L"image") {}
  bool Load(const std::wstring& name, bool quiet) override;
};

// The program's image database.
ImageDb& GlobalImageDb();
// Whether the image is cached or can be loaded; a missing image is not reported.
bool HasImage(const std::wstring& name);
// The image, loaded on first use; a missing image is reported and answered with a shared
// empty bitmap.
const wxBitmap& GetImage(const std::wstring& name);
void ClearImages();

}  // namespace util
