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
// check time and saves, under the file's lock. The file is left alone unless both roots are
// `update` (a file that cannot be read, or nests too deep, counts as having none).
void MergeRecentFile(wxXmlNode* replyRoot, const std::wstring& path);

// Keeps a check reply (its bytes and its parsed root, which the merge takes apart) in the file,
// under the file's lock: merged into a readable file, written as it came when the file is missing
// or unreadable, nothing when the reply is not an update. False, with *error, when writing failed.
bool StoreReply(const std::string& reply, wxXmlNode* replyRoot, const std::wstring& path, std::wstring* error);

// The MD5 digest the file records for an update: the `md5` of the first `app` element (for an
// application, `client` empty) or `client` element (module from `client`, else `component`)
// whose application and module equal these without regard to case and whose `ver` is `ver`.
// None when the file cannot be read or records no such update.
std::optional<std::wstring> RecordedDigest(const std::wstring& path, const std::wstring& app,
                                           const std::wstring& client, const std::wstring& ver);
