// Writes ZIP archives for the data-file tests.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace testzip {

// Entries are written in order under their names exactly as given (UTF-8).
inline bool Write(const std::filesystem::path& file,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
  wxFFileOutputStream out(file.string(), "wb");
  if (!out.IsOk()) return false;
  wxZipOutputStream zip(out, -1, wxConvUTF8);
  for (const auto& [name, bytes] : entries) {
    if (!zip.PutNextEntry(wxString::FromUTF8(name))) return false;
    zip.Write(bytes.data(), bytes.size());
  }
  return zip.Close();
}

}  // namespace testzip
