// "recent.xml" in the settings folder: the merged server replies, with the times of the last
// check and the last install.
#pragma once

#include <optional>
#include <string>

#include <wx/datetime.h>

class wxXmlNode;

// "%d %b %Y %H:%M:%S" in the C locale: "05 Mar 2024 14:03:09", whatever the user's locale.
std::wstring FormatRecentTime(const wxDateTime& time);
// Reads that form back; other date and time text is read free-form. None when unreadable.
std::optional<wxDateTime> ParseRecentTime(const std::wstring& text);

// Sets the attribute of the root's first `time` element (made when missing) to now.
void StampRecentTime(wxXmlNode* root, const char* attribute);

// Moves the reply root's elements into the file's root (replacing the same element), stamps the
// check time and saves. The file is left alone unless both roots are `update`.
void MergeRecentFile(wxXmlNode* replyRoot, const std::wstring& path);
