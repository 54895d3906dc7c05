/*
 * Hands the save to `util::SaveXmlFile` and returns its result unchanged.
 */
#include "engine/xml_file.h"

#include "util/xml_document.h"

bool SaveXmlFile(const wxXmlDocument& doc, const std::wstring& path, int indent, std::wstring* error) {
  return util::SaveXmlFile(doc, path, indent, error);
}
