// The check request, its reply, the names table and the download request.
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "engine/app_access.h"
#include "engine/installed_app.h"
#include "engine/install_journal.h"
#include "engine/archive.h"
#include "net/download_agent.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "engine/recent_file.h"
#include "engine/update_check.h"
#include "engine/update_engine.h"
#include "util/c_number.h"
#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/xml_document.h"

namespace {

const wchar_t kNoVersion[] = L"0.0.0.0";
constexpr size_t kMaxShownText = 200;

// Values go into the form as they are, except the characters that would end or split a field.
std::wstring FormValue(const std::wstring& value) {
  std::wstring out;
  for (wchar_t c : value) {
    switch (c) {
      case L'&': out += L"%26"; break;
      case L'=': out += L"%3D"; break;
      case L'+': out += L"%2B"; break;
      case L'%': out += L"%25"; break;
      case L'#': out += L"%23"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsBlankOrControl(wchar_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::wstring Attribute(const wxXmlNode* node, const char* name, const wchar_t* fallback = L"") {
  return node->GetAttribute(name, fallback).ToStdWstring();
}

// The module named by a reply's `client` element: `client`, else `component`.
std::wstring ModuleOf(const wxXmlNode* node) {
  wxString value;
  if (node->GetAttribute("client", &value)) return value.ToStdWstring();
  return Attribute(node, "component");
}

bool IsElement(const wxXmlNode* node, const char* name) {
  return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

// The text of the element's first child node, when it has one.
bool FirstChildText(const wxXmlNode* node, std::wstring& text) {
  const wxXmlNode* first = node->GetChildren();
  if (!first) return false;
  text = first->GetContent().ToStdWstring();
  return true;
}

std::unique_ptr<net::DownloadAgentCurl> PostAgent(const std::wstring& url, const std::wstring& body) {
  auto agent = std::make_unique<net::DownloadAgentCurl>(url);
  agent->SetPostBody(body);
  return agent;
}

// As root, an application kept in a folder of an ordinary user's own (the folder, or one above it,
// belongs to that user) is that user's to update: root would refuse to install there, so its runs
// neither offer nor download anything for it, and say nothing about it at every run.
bool IsLeftToItsOwner(const std::wstring& installPath) {
  if (::geteuid() != 0) return false;
  const std::string folder = platform::ToUtf8(installPath);
  if (RootInstallRefusal(folder).empty()) return false;
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) return false;
  const std::string path = real;
  std::free(real);
  for (size_t at = 0; at != std::string::npos;) {
    at = path.find('/', at + 1);
    struct stat st {};
    if (::lstat(path.substr(0, at).c_str(), &st) == 0 && st.st_uid != 0) return true;
  }
  return false;
}

}  // namespace

bool IsSafeServerValue(const std::wstring& value) {
  if (value.find(L"..") != std::wstring::npos) return false;
  for (wchar_t c : value) {
    if (c == L'/' || c == L'\\' || IsBlankOrControl(c)) return false;
  }
  return true;
}

std::wstring TransferFailure(const net::DownloadAgent& agent) {
  if (!agent.GetErrorText().empty()) return agent.GetErrorText();
  const long status = agent.GetResponseCode();
  if (status == 0 || status == 200) return L"the transfer failed";
  std::wstring text = L"the server answered with status " + util::CFormat(L"%ld", status);
  if (!agent.GetRedirectUrl().empty()) {
    // The server's text goes to terminals: no escape sequences, and not without end.
    std::wstring url = agent.GetRedirectUrl();
    const bool cut = url.size() > kMaxShownText;
    if (cut) url.resize(kMaxShownText);
    text += L", a redirection to " + platform::FromUtf8(platform::PrintableText(platform::ToUtf8(url))) +
            (cut ? L"..." : L"") + L", which is not followed";
  }
  return text;
}

std::wstring BuildCheckBody(const UpdateRequestList& requests) {
  std::wstring body = L"action=check";
  std::map<std::wstring, int> index;
  int counter = -1;
  for (const auto* request : requests) {
    if (request->status != UpdateRequest::StatusNew || request->app.empty()) continue;
    if (request->client.empty()) {
      if (index.find(request->app) == index.end()) ++counter;
      index[request->app] = counter;
      const std::wstring i = util::CFormat(L"%d", counter);
      body += L"&app[" + i + L"]=" + FormValue(request->app);
      if (!request->ver.empty()) body += L"&ver[" + i + L"]=" + FormValue(request->ver_current);
    } else {
      const auto found = index.find(request->app);
      if (found == index.end()) continue;
      body += L"&client[" + util::CFormat(L"%d", found->second) + L"][]=" + FormValue(request->client) + L"/" +
              FormValue(request->ver_current);
    }
  }
  return body;
}

bool UpdateEngine::SendCheck() {
  auto agent = PostAgent(server_url, BuildCheckBody(requests));
  if (!agent->Perform()) {
    last_error = L"Problem checking for updates!\n" + TransferFailure(*agent);
    return false;
  }
  const std::string reply = agent->GetData();
  if (reply.empty()) {
    last_error = L"Bad response from update server";
    return false;
  }
  return ReadCheckReply(reply);
}

bool UpdateEngine::ReadCheckReply(const std::string& reply) {
  wxXmlDocument doc;
  std::wstring problem;
  const util::XmlRead read = util::LoadXmlBytes(doc, reply, L"the reply", &problem);
  if (read == util::XmlRead::kTooDeep || read == util::XmlRead::kUnknownEncoding) {
    // Neither read nor kept: a tree that deep would bring the program down, now and at every start,
    // and one in an encoding nothing can read would be unreadable at every start.
    last_error = L"Bad response from update server: " + problem;
    return false;
  }
  wxXmlNode* root = doc.IsOk() ? doc.GetRoot() : nullptr;
  // Nothing to learn from, and nothing to tell "no updates" by: the check failed.
  if (!root) {
    last_error = L"Bad response from update server: " + problem;
    return false;
  }
  if (root->GetName() != "update") {
    std::wstring name = root->GetName().ToStdWstring();
    if (name.size() > kMaxShownText) name.resize(kMaxShownText);
    last_error = L"Bad response from update server: the reply is a \"" +
                 platform::FromUtf8(platform::PrintableText(platform::ToUtf8(name))) + L"\" document, not an update list";
    return false;
  }

  // Looked up by key rather than by walking the requests, so a long reply takes linear time.
  std::set<std::pair<std::wstring, std::wstring>> known;
  std::set<std::wstring> protectedApps;
  for (const auto* request : requests) {
    known.emplace(request->app, request->client);
    if (request->client.empty() && request->is_protected) protectedApps.insert(request->app);
  }
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (IsElement(child, "client")) {
      if (!child->HasAttribute("app") || !(child->HasAttribute("client") || child->HasAttribute("component")))
        continue;
      const std::wstring app = Attribute(child, "app"), module = ModuleOf(child);
      if (!IsSafeServerValue(app) || !IsSafeServerValue(module) || !IsSafeServerValue(Attribute(child, "ver", kNoVersion)))
        continue;
      if (module.empty() || !known.emplace(app, module).second) continue;
      auto* added = new UpdateRequestApp(app, module, kNoVersion);
      added->is_protected = protectedApps.count(app) != 0;
      requests.push_back(added);
    } else if (IsElement(child, "names")) {
      ReadNames(child);
    }
  }
  ApplyReply(root);

  std::wstring error;
  reply_not_kept.clear();
  if (!StoreReply(reply, root, settings_dir + L"/recent.xml", &error)) {
    util::DebugOutput(error);
    file_problems.push_back(error);
    reply_not_kept = error;
  }
  return true;
}

bool UpdateEngine::ApplyReply(const wxXmlNode* root) {
  if (!root || root->GetName() != "update") return true;
  std::map<std::wstring, std::wstring> folders;
  std::map<std::wstring, bool> elevation;
  std::set<std::wstring> leftToOwner;
  for (const auto& app : GetInstalledApps(GetSubkey())) {
    folders.emplace(app.name, app.install_path);
    elevation.emplace(app.name, app.needs_elevation);
    if (IsLeftToItsOwner(app.install_path)) leftToOwner.insert(app.name);
  }

  // The first usable offer of each application and of each (application, module), with its place
  // in the reply: a request takes the first offer that matches it.
  using Key = std::pair<std::wstring, std::wstring>;
  using Offer = std::pair<size_t, const wxXmlNode*>;
  std::map<Key, Offer> appOffers, clientOffers;
  size_t position = 0;
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext(), ++position) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    const bool isApp = child->GetName() == "app", isClient = child->GetName() == "client";
    if (!isApp && !isClient) continue;
    if (!IsSafeServerValue(Attribute(child, "ver", kNoVersion))) continue;  // would name a file outside the downloads
    (isApp ? appOffers : clientOffers).emplace(Key(Attribute(child, "app"), isApp ? L"" : ModuleOf(child)),
                                               Offer(position, child));
  }

  for (auto* request : requests) {
    request->status = UpdateRequest::StatusNoUpdate;
    // Whether this user can write the folder decides, whatever request brought the offer: a
    // module the reply adds before the names table let the scan find its application has no
    // application request to take the mark from.
    if (const auto found = elevation.find(request->app); found != elevation.end() && found->second)
      request->is_protected = true;
    const Key key(request->app, request->client);
    std::optional<Offer> offer;
    if (const auto found = clientOffers.find(key); found != clientOffers.end()) offer = found->second;
    if (request->client.empty()) {
      const auto found = appOffers.find(key);
      if (found != appOffers.end() && (!offer || found->second.first < offer->first)) offer = found->second;
    }
    if (!offer) continue;
    const wxXmlNode* child = offer->second;
    const bool isApp = child->GetName() == "app";
    const std::wstring old = request->ver;
    request->md5 = Attribute(child, "md5");
    request->ver = Attribute(child, "ver", kNoVersion);
    request->name = Attribute(child, "name");
    if (request->name.empty()) request->name = isApp ? L"Application update" : L"Client data update";
    FirstChildText(child, request->details);
    request->status = IsNewerVersion(old, request->ver) && !leftToOwner.count(request->app)
                          ? UpdateRequest::StatusOffered
                          : UpdateRequest::StatusNoUpdate;
  }

  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    const std::wstring app = Attribute(child, "app");
    const auto folder = folders.find(app);
    if (folder == folders.end() || child->GetName() != "data" || leftToOwner.count(app)) continue;
    for (const wxXmlNode* entry = child->GetChildren(); entry; entry = entry->GetNext()) {
      if (entry->GetType() != wxXML_ELEMENT_NODE) continue;
      const std::wstring file = Attribute(entry, "file");
      if (!IsSafeServerValue(file)) continue;
      // Installing copies the download to this very name, so an installed file is not offered again.
      auto* data = new UpdateRequestData(app, file);
      if (wxFileName::FileExists(folder->second + L"/updates/" + data->GetFileName())) {
        delete data;
        continue;
      }
      data->name = Attribute(entry, "name");
      data->status = UpdateRequest::StatusOffered;
      data->is_protected = elevation[app];
      FirstChildText(entry, data->details);
      requests.push_back(data);
    }
  }
  return true;
}

bool UpdateEngine::ReadNames(const wxXmlNode* element) {
  ApplicationNames table;
  for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
    if (!IsElement(child, "name")) continue;
    const std::wstring shortName = Attribute(child, "short"), full = Attribute(child, "full");
    if (shortName.empty() || full.empty()) continue;
    // The short name becomes the program's and the module list's file names.
    if (!IsSafeServerValue(shortName)) {
      file_problems.push_back(L"the names table's entry \"" +
                              platform::FromUtf8(platform::PrintableText(platform::ToUtf8(shortName))) +
                              L"\" is not a usable application name and was dropped");
      continue;
    }
    table.entries[{util::StringToInt(Attribute(child, "archived", L"0")), shortName}] = full;
  }
  if (table == names) return true;
  names = std::move(table);
  return false;
}

std::unique_ptr<net::DownloadAgentCurl> UpdateEngine::CreateDownloadAgent(const UpdateRequest& request) const {
  if (request.app.empty()) return nullptr;
  std::wstring body = L"app=" + request.app;
  if (request.is_archive) {
    if (request.ver_current.empty()) return nullptr;
    if (!request.client.empty()) body += L"&client=" + request.client;
    body += L"&ver=" + request.ver + L"&action=dl";
  } else {
    if (!request.client.empty()) body += L"&file=" + request.client;
    body += L"&action=lu";
  }
  return PostAgent(server_url, body);
}
