// Reading the files of the settings folder ("recent.xml", client-module lists, downloads). Nothing
// read there ever blocks: a FIFO in a file's place is not read. A run as root reads only what no
// user but root and the requester could have placed or changed; an ordinary user's run reads what
// all users share (the names table, the install time, module versions) from the machine's folder,
// only from files of root's.
#pragma once

#include <string>

#include "util/xml_document.h"

class wxXmlDocument;

// Why a process running as root must not read the file: it is reached through a link, is not a
// regular file with one name, belongs to a user other than root and the requester, or group or
// others may write it (or its folder, unless sticky). Empty when it may, when the file is missing,
// and always for other users. Checked on descriptors opened without following links.
std::string WhyNotReadAsRoot(const std::string& path);

// Whether the file may be read: always for other users; as root when WhyNotReadAsRoot has nothing
// against it, else one line on standard error says why (as LoadSettingsXml does).
bool MayReadSettingsFile(const std::wstring& path);

// Whether the folder of that settings file may be written as root: still a real folder (not a
// link put in its place since the run started) of root's or the requester's, closed to other
// users or sticky. Always for other users; else one line on standard error says why. Checked
// before a lock file is made there.
bool MayUseSettingsFolder(const std::wstring& path);

// util::LoadXmlFile for a file of the settings folder. As root the file is read through the
// descriptor that was checked; a file refused is treated as missing, and one line on standard
// error (once per path and reason) names it and says why.
util::XmlRead LoadSettingsXml(wxXmlDocument& doc, const std::wstring& path, std::wstring* error = nullptr);

// A file of the machine's settings folder as an ordinary user's run reads it: only a regular file
// of root's (or this user's own, which an earlier version left there) that neither group nor others
// may write, opened without following a link or blocking. Anything else counts as missing.
util::XmlRead LoadSharedXml(wxXmlDocument& doc, const std::wstring& path);

// Why the file is not taken for a download to check or install: it is missing, a link or not a
// regular file, or (as root) what WhyNotReadAsRoot refuses. Empty when it is one.
std::string WhyNotADownload(const std::string& path);
