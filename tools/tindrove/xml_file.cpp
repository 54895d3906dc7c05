/*
 * Writes an XML document to disk; any failed step gives false.
 */
#include "xml_file.h"

#include <wx/wfstream.h>
#include <wx/xml/xml.h>

bool SaveXmlFile(const wxXmlDocument& doc, const std::wstring& path, int indent) {
  wxFileOutputStream file(path);
  if (!file.IsOk()) return false;
  wxBufferedOutputStream buffered(file, 64 * 1024);
  const bool saved = doc.Save(buffered, indent);
  // Pushes out the bytes still buffered, so it must precede file.Close().
  const bool flushed = buffered.Close();
  return file.Close() && saved && flushed;
}
