// Saving the updater's XML files ("recent.xml", the client-module lists).
#pragma once

#include <string>

class wxXmlDocument;

// Saves the document whole (util::SaveXmlFile): a temporary file beside it, synced and renamed
// over it. False, with the old file as it was and the reason in *error, when it cannot be written.
bool SaveXmlFile(const wxXmlDocument& doc, const std::wstring& path, int indent, std::wstring* error = nullptr);
