#include "util/image_database.h"

#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "util/data_files.h"

namespace util {

template <class T>
ObjectDb<T>::~ObjectDb() {
  ObjectDb::Clear();
}

template <class T>
void ObjectDb<T>::Clear() {
  for (const auto& name : published_) wxMemoryFSHandler::RemoveFile(name);
  published_.clear();
  cache_.clear();
}

template <class T>
bool ObjectDb<T>::Load(const std::wstring& name, bool quiet) {
  return ReadEntry(name, quiet, wxBITMAP_TYPE_ANY) != nullptr;
}

template <class T>
const T* ObjectDb<T>::Find(const std::wstring& name) const {
  const auto it = cache_.find(name);
  return it == cache_.end() ? nullptr : &it->second;
}

template <class T>
const T* ObjectDb<T>::ReadEntry(const std::wstring& name, bool quiet, wxBitmapType type, std::string* raw) {
  wxInputStream* entry = OpenDataFileEntry(name + extension_, key_, !quiet);
  if (!entry) return nullptr;
  // Copied into memory first: the image handlers want a seekable stream, a ZIP entry is not.
  wxMemoryOutputStream bytes;
  bytes.Write(*entry);
  if (raw) {
    raw->resize(bytes.GetSize());
    bytes.CopyTo(raw->data(), raw->size());
  }
  wxMemoryInputStream in(bytes);
  wxImage image;
  if (in.GetSize() > 0) image.LoadFile(in, type, -1);
  // An entry that is not an image still counts as loaded, as an empty bitmap.
  T& slot = cache_[name];
  slot = image.IsOk() ? T(image, wxBITMAP_SCREEN_DEPTH) : T();
  return &slot;
}

template class ObjectDb<wxBitmap>;

bool ImageDb::Load(const std::wstring& name, bool quiet) {
  std::string png;
  const wxBitmap* bitmap = ReadEntry(name, quiet, wxBITMAP_TYPE_PNG, &png);
  if (!bitmap) return false;
  if (published_.count(name)) {
    wxMemoryFSHandler::RemoveFile(name);
    published_.erase(name);
  }
  if (bitmap->IsOk()) {
    // The entry's own PNG bytes: encoding the bitmap again would cost more than reading it did.
    wxMemoryFSHandler::AddFile(name, png.data(), png.size());
    published_.insert(name);
  }
  return true;
}

ImageDb& GlobalImageDb() {
  static ImageDb db;
  return db;
}

bool HasImage(const std::wstring& name) {
  ImageDb& db = GlobalImageDb();
  return db.Find(name) || db.Load(name, true);
}

const wxBitmap& GetImage(const std::wstring& name) {
  ImageDb& db = GlobalImageDb();
  if (const wxBitmap* cached = db.Find(name)) return *cached;
  if (db.Load(name, false))
    if (const wxBitmap* loaded = db.Find(name)) return *loaded;
  static const wxBitmap* empty = new wxBitmap;
  return *empty;
}

void ClearImages() { GlobalImageDb().Clear(); }

}  // namespace util
