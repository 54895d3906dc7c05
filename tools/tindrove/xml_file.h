// Saving the updater's XML files ("recent.xml", the client-module lists).
#pragma once

#include <string>

class wxXmlDocument;

// Saves the document through a buffer: the toolkit's file stream alone hands the system one
// character at a time. False when the file cannot be written.
bool SaveXmlFile(const wxXmlDocument& doc, const std::wstring& path, int indent);
