/*
 * Keeps the merged record of server replies and looks up digests in it. A reply's parsed tree is
 * taken apart and its nodes are moved into the file's tree, which is then stamped with the check
 * time and saved. Both writers take the file's lock before they load and hold it until they
 * return, so a merge works on what the last writer left; RecordedDigest only reads and takes no
 * lock. Times go out in one fixed form, which the parser tries first before it falls back to
 * free-form reading.
 */
#include "engine/recent_file.h"

#include <deque>
#include <unordered_map>
#include <vector>

#include <wx/xml/xml.h>

#include "engine/settings_read.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "util/c_number.h"
#include "util/clock.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/xml_document.h"

namespace {

// Indexed by the zero-based month. Each name has three letters, which the fixed columns of
// ParseFixed rely on.
const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                  L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

bool IsDigits(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// "dd Mmm yyyy hh:mm:ss", exactly as FormatRecentTime writes it.
std::optional<wxDateTime> ParseFixed(const std::wstring& text) {
  // In "05 Mar 2024 14:03:09" the day starts at 0, the month at 3, the year at 7, the hour at 12,
  // the minute at 15 and the second at 18.
  if (text.size() != 20 || text[2] != L' ' || text[6] != L' ' || text[11] != L' ' || text[14] != L':' ||
      text[17] != L':')
    return std::nullopt;
  const std::wstring day = text.substr(0, 2), year = text.substr(7, 4), hour = text.substr(12, 2),
                     minute = text.substr(15, 2), second = text.substr(18, 2);
  if (!IsDigits(day) || !IsDigits(year) || !IsDigits(hour) || !IsDigits(minute) || !IsDigits(second))
    return std::nullopt;
  // Stays -1 when no name matches. The comparison minds case, so "mar" is left to the free-form
  // reading.
  int month = -1;
  for (int m = 0; m < 12; ++m) {
    if (text.compare(3, 3, kMonths[m]) == 0) month = m;
  }
  const int d = util::CToInt(day), y = util::CToInt(year), h = util::CToInt(hour), mi = util::CToInt(minute),
            s = util::CToInt(second);
  // The month is tested first because GetNumberOfDays needs a real one. The year matters too: "29
  // Feb 2024" passes, "29 Feb 2023" does not.
  if (month < 0 || h > 23 || mi > 59 || s > 59 || d < 1 ||
      d > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), y))
    return std::nullopt;
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(month), y,
                    static_cast<wxDateTime::wxDateTime_t>(h), static_cast<wxDateTime::wxDateTime_t>(mi),
                    static_cast<wxDateTime::wxDateTime_t>(s));
}

std::wstring AttributeOrEmpty(const wxXmlNode* node, const char* name) {
  return node->GetAttribute(name, wxString()).ToStdWstring();
}

// Elements of the file that a reply's element replaces: same name and `app`, and for `client`
// the same `client` (absent counts as empty).
std::wstring MergeKey(const wxXmlNode* node) {
  // The NUL between the parts keeps them from running together: a `client` of app "a" and client
  // "b" gives "client", NUL, "a", NUL, "b".
  std::wstring key = node->GetName().ToStdWstring();
  key += L'\0';
  key += AttributeOrEmpty(node, "app");
  if (node->GetName() == "client") {
    key += L'\0';
    key += AttributeOrEmpty(node, "client");
  }
  return key;
}

// Each of the reply's elements replaces the first element of the file with its key (one the
// reply brought earlier included) and goes to the end. The children are relinked once at the
// end, so the merge is linear in both sizes: wxXmlNode finds a last child by walking.
void MergeReply(wxXmlNode* root, wxXmlNode* replyRoot) {
  std::vector<wxXmlNode*> children;
  // For each key, the positions in `children` of the elements still standing, oldest first. With
  // A1, B, A2 in the file, a reply's A3 deletes A1 and leaves B, A2, A3; a second one with that
  // key would delete A2.
  std::unordered_map<std::wstring, std::deque<size_t>> live;
  auto add = [&](wxXmlNode* node) {
    // Text and comment nodes get no key, so they are carried over and never replaced.
    if (node->GetType() == wxXML_ELEMENT_NODE) live[MergeKey(node)].push_back(children.size());
    children.push_back(node);
  };
  for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) add(child);
  root->SetChildren(nullptr);
  while (wxXmlNode* x = replyRoot->GetChildren()) {
    replyRoot->RemoveChild(x);  // the first child: no walk
    if (x->GetType() == wxXML_ELEMENT_NODE) {
      auto found = live.find(MergeKey(x));
      if (found != live.end() && !found->second.empty()) {
        delete children[found->second.front()];
        // The slot is emptied, not erased, so that the positions held in `live` stay right.
        children[found->second.front()] = nullptr;
        found->second.pop_front();
      }
    }
    // Added only after the lookup, or a node with a new key would find and delete itself.
    add(x);
  }
  wxXmlNode* last = nullptr;
  for (wxXmlNode* child : children) {
    if (!child) continue;
    child->SetParent(root);
    // The old link may point to a node that was deleted or has moved.
    child->SetNext(nullptr);
    if (last)
      last->SetNext(child);
    else
      root->SetChildren(child);
    last = child;
  }
}

}  // namespace

void StampRecentTime(wxXmlNode* root, const char* attribute) {
  wxXmlNode* time = root->GetChildren();
  while (time && !(time->GetType() == wxXML_ELEMENT_NODE && time->GetName() == "time")) time = time->GetNext();
  if (!time) {
    time = new wxXmlNode(wxXML_ELEMENT_NODE, "time");
    root->AddChild(time);
  }
  // AddAttribute appends without looking for the same name, so the old value must go first.
  time->DeleteAttribute(attribute);
  time->AddAttribute(attribute, FormatRecentTime(util::Now()));
}

std::wstring FormatRecentTime(const wxDateTime& time) {
  const wxDateTime::Tm tm = time.GetTm();
  return util::CFormat(L"%02d %ls %04d %02d:%02d:%02d", tm.mday, kMonths[tm.mon], tm.year, tm.hour, tm.min,
                       tm.sec);
}

std::optional<wxDateTime> ParseRecentTime(const std::wstring& text) {
  if (auto fixed = ParseFixed(text)) return fixed;
  wxDateTime parsed;
  wxString::const_iterator end;
  const wxString wide(text);
  if (!parsed.ParseDateTime(wide, &end) || !parsed.IsValid()) return std::nullopt;
  return parsed;
}

void MergeRecentFile(wxXmlNode* replyRoot, const std::wstring& path) {
  if (!replyRoot || replyRoot->GetName() != "update" || !MayUseSettingsFolder(path)) return;
  const platform::FileLock lock(util::LockPathFor(path));
  wxXmlDocument doc;
  if (LoadSettingsXml(doc, path) != util::XmlRead::kOk) return;
  wxXmlNode* root = doc.GetRoot();
  if (root->GetName() != "update") return;
  MergeReply(root, replyRoot);
  // Stamped after the merge, because a `time` element in the reply may have taken the place of the
  // file's.
  StampRecentTime(root, "check");
  util::SaveXmlFile(doc, path, wxXML_NO_INDENTATION);
}

bool StoreReply(const std::string& reply, wxXmlNode* replyRoot, const std::wstring& path, std::wstring* error) {
  // A reply that is not an update is not worth keeping.
  if (!replyRoot || replyRoot->GetName() != "update") return true;
  if (!MayUseSettingsFolder(path)) return true;  // said
  // Read, merge and write under the lock: concurrent checks keep each other's elements.
  const platform::FileLock lock(util::LockPathFor(path));
  wxXmlDocument doc;
  std::wstring problem;
  const util::XmlRead read = LoadSettingsXml(doc, path, &problem);
  if (read == util::XmlRead::kOk) {
    wxXmlNode* root = doc.GetRoot();
    // A file with another root is kept and the reply dropped, which counts as success.
    if (root->GetName() != "update") return true;
    MergeReply(root, replyRoot);
    StampRecentTime(root, "check");
    return util::SaveXmlFile(doc, path, wxXML_NO_INDENTATION, error);
  }
  // The first reply is kept as it came; so is one that finds the file unreadable, which it replaces.
  if (read != util::XmlRead::kMissing) util::DebugOutput(problem + L"; it is replaced by the reply");
  std::string failure;
  // The bytes are written without passing through the tree, so this path stamps no check time.
  if (platform::ReplaceFile(platform::ToUtf8(path), reply, &failure)) return true;
  if (error) *error = platform::FromUtf8(failure);
  return false;
}

std::optional<std::wstring> RecordedDigest(const std::wstring& path, const std::wstring& app,
                                           const std::wstring& client, const std::wstring& ver) {
  wxXmlDocument doc;
  if (LoadSettingsXml(doc, path) != util::XmlRead::kOk || doc.GetRoot()->GetName() != "update") return std::nullopt;
  for (const wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    const bool isApp = child->GetName() == "app", isClient = child->GetName() == "client";
    if (!isApp && !isClient) continue;
    wxString module;
    // `component` is consulted only when `client` is absent, not when it is empty. For an `app`
    // element the module stays empty and so matches only an empty `client`.
    if (isClient && !child->GetAttribute("client", &module)) module = child->GetAttribute("component", wxString());
    if (!util::EqualsNoCase(AttributeOrEmpty(child, "app"), app) || !util::EqualsNoCase(module.ToStdWstring(), client))
      continue;
    if (child->GetAttribute("ver", L"0.0.0.0").ToStdWstring() != ver) continue;
    // The first match ends the search. Without an `md5` it gives an empty string, which differs
    // from the none returned when nothing matches.
    return AttributeOrEmpty(child, "md5");
  }
  return std::nullopt;
}
