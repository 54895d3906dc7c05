// XML documents read from outside and written whole: the depth guard that runs before any tree
// is built, and the save that replaces a file in one step. docs/platform.md, "Files written
// whole", is the contract.
#pragma once

#include <string>
#include <string_view>

class wxXmlDocument;

namespace util {

// No file or reply of ours nests deeper than a dozen elements; a document deeper than this is
// refused before wxWidgets builds a tree of it (its tree and its writer recurse per level).
constexpr int kMaxXmlDepth = 256;

enum class XmlRead {
  kOk,
  kMissing,          // no such file
  kTooDeep,          // refused: nested deeper than kMaxXmlDepth
  kUnknownEncoding,  // refused: declares an encoding that cannot be read
  kDamaged,          // unreadable, or not well-formed XML
};

// What the guard makes of the bytes before any tree is built, by a streaming parse with expat in
// the declared encoding as wxWidgets' reader would decode it: kOk, kTooDeep when they nest
// elements deeper than the limit before their first error (a document that breaks earlier is
// kOk here and unreadable to the reader), or kUnknownEncoding when they declare an encoding that
// neither expat nor the toolkit can read (its name in *encoding when given), which can be
// neither measured nor read; kDamaged when expat cannot start.
XmlRead GuardXml(std::string_view bytes, int limit = kMaxXmlDepth, std::string* encoding = nullptr);

// Reads a UTF-8 XML file into the document, refusing what the guard refuses. On anything but kOk
// the document is empty, and *error (when given) says what was wrong with which file.
XmlRead LoadXmlFile(wxXmlDocument& doc, const std::wstring& path, std::wstring* error = nullptr);
// The same over bytes already in memory (a reply); `what` names them in the error.
XmlRead LoadXmlBytes(wxXmlDocument& doc, std::string_view bytes, const std::wstring& what,
                     std::wstring* error = nullptr);

// Writes the document to a temporary file beside path and renames it over path (see
// platform::FileReplacement): the old file stays whole when anything fails. False with the
// reason in *error.
bool SaveXmlFile(const wxXmlDocument& doc, const std::wstring& path, int indent, std::wstring* error = nullptr);

// The lock file that guards read-merge-write of the file: "." + its name + ".lock" beside it.
std::string LockPathFor(const std::wstring& path);

}  // namespace util
