/*
 * Carries out single transfers, through libcurl or from the local file system, behind one
 * interface. The caller sets up an agent and calls Perform, which builds the request from the
 * stored parameters and sends the reply to memory or to a file; PerformSigned first adds an OAuth
 * header made from the same parameters. Settings shared by the process live in one structure: an
 * agent takes the proxy when it is constructed, and the time limits, trust settings and default
 * user agent when it performs. GlobalInit therefore comes before the first agent and GlobalCleanup
 * after the last.
 */
#include "net/download_agent.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include <curl/curl.h>
#include <wx/uri.h>

#include "net/oauth.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "util/string_helpers.h"
#include "util/wine.h"

namespace net {

namespace {

// Settings common to all libcurl agents. The user agent here serves agents that were given none,
// and the two time limits are in seconds.
struct Globals {
  int tls = 0;
  std::string userAgent;
  std::string proxy;
  long connectSeconds = 30;
  long stallSeconds = 60;
  std::vector<std::string> refusedCaBundles;
};

Globals& G() {
  static Globals globals;
  return globals;
}

// Where one transfer's body and headers go.
struct TransferSink {
  std::string memory;
  // The header lines of each response of the transfer, one block after another.
  std::string headers;
  // The download goes to a temporary file beside the target, which takes its place only once
  // the whole transfer succeeded and the file was synced and closed.
  std::unique_ptr<platform::FileReplacement> file;
};

// An exception must not pass through libcurl's C code, so running out of memory is turned into a
// short count, which libcurl treats as an error.
size_t WriteToMemory(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<TransferSink*>(user);
  try {
    sink->memory.append(data, size * count);
  } catch (const std::bad_alloc&) {
    return 0;  // libcurl aborts with a write error
  }
  return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<TransferSink*>(user);
  // The reason for a failed write stays in the file object, where Perform picks it up.
  if (!sink->file || !sink->file->Write(data, size * count)) return 0;  // libcurl aborts with a write error
  return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<TransferSink*>(user);
  try {
    sink->headers.append(data, size * count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return size * count;
}

// The search goes on after the inserted text, so a replacement that contains the pattern is not
// replaced again. An empty pattern would match everywhere and never finish.
void ReplaceAllIn(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string Utf8(const wxString& s) { return platform::ToUtf8(s.ToStdWstring()); }

// Whether the last response's headers (the collected blocks, a 100 Continue's among them) say
// its body is sent in chunks.
bool IsChunked(const std::string& headers) {
  // Each response starts with its status line, so the last "HTTP/" marks where the final one
  // begins.
  const size_t last = headers.rfind("HTTP/");
  std::string lower = headers.substr(last == std::string::npos ? 0 : last);
  // Header names and the word "chunked" may come in any case.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The leading line break ties the match to the start of a line, so the name inside another
  // header's value does not count. A value such as "gzip, chunked" is accepted.
  for (size_t at = lower.find("\ntransfer-encoding:"); at != std::string::npos;
       at = lower.find("\ntransfer-encoding:", at + 1)) {
    const size_t end = lower.find('\n', at + 1);
    if (lower.substr(at, end == std::string::npos ? std::string::npos : end - at).find("chunked") != std::string::npos)
      return true;
  }
  return false;
}

// An HTTP/1 body with neither a length nor chunks ends where the connection ends, and a
// connection cut short (a TLS close without close_notify, which libcurl accepts as the end)
// looks the same as one that ended well: such a body may be cut.
bool ReplyMayBeCut(CURL* curl, const std::string& headers, bool head, long status) {
  long version = 0;
  // libcurl reports -1 when the server gave no length, so 0 is a known length.
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // Replies that carry no body, or whose length libcurl checks itself, cannot be cut unnoticed.
  if (head || status == 204 || status == 304 || length >= 0) return false;
  // From HTTP/2 on, the protocol marks the end of a body itself.
  if (version != CURL_HTTP_VERSION_1_0 && version != CURL_HTTP_VERSION_1_1) return false;
  return !IsChunked(headers);
}

}  // namespace

DownloadAgent::DownloadAgent(const std::wstring& url) : url_(url) {}

DownloadAgentCurl::DownloadAgentCurl(const std::wstring& url, const std::wstring& userAgent)
    : DownloadAgent(url), handle_(curl_easy_init()), userAgent_(platform::ToUtf8(userAgent)) {
  // libcurl keeps its own copy of the text. A later SetProxy reaches only agents constructed after
  // it.
  if (handle_ && !G().proxy.empty()) curl_easy_setopt(handle_, CURLOPT_PROXY, G().proxy.c_str());
}

DownloadAgentCurl::~DownloadAgentCurl() {
  if (handle_) curl_easy_cleanup(handle_);
}

void DownloadAgentCurl::SetPostBody(const std::wstring& body) { SetPostBody(platform::ToUtf8(body)); }

// The raw body is stored as a nameless Post parameter. Everything added before is dropped, Path
// and Query parameters included, so those must be added after this call.
void DownloadAgentCurl::SetPostBody(const std::string& body) {
  params_.clear();
  params_.push_back({std::string(), body, ParamKind::Post});
}

void DownloadAgentCurl::AddParam(const std::string& name, const std::string& value, ParamKind kind) {
  params_.push_back({name, value, kind});
}

void DownloadAgentCurl::AddHeader(const std::string& name, const std::string& value) {
  headers_.push_back(name + ": " + value);
}

void DownloadAgentCurl::SetProxy(const std::wstring& proxy) { G().proxy = platform::ToUtf8(proxy); }

void DownloadAgentCurl::SetStallLimits(long connectSeconds, long stallSeconds) {
  G().connectSeconds = connectSeconds;
  G().stallSeconds = stallSeconds;
}

// Parameters are applied in the order they were added and match as plain text: ":id" also matches
// the start of ":idle", so the longer name has to come first. Values go in without encoding.
std::string DownloadAgentCurl::FillPlaceholders(std::string text) const {
  for (const auto& p : params_)
    if (p.kind == ParamKind::Path) ReplaceAllIn(text, ":" + p.name, p.value);
  return text;
}

// Puts the address together from its parsed parts; user information and a fragment are not carried
// over. With the path "/items/:id", the query "a=b", a Path parameter id = 7 and a Query parameter
// q = 5, the result ends in "/items/7?a=b&q=5".
std::string DownloadAgentCurl::BuildUrl() const {
  const wxURI uri{wxString(url_)};
  std::string path = FillPlaceholders(Utf8(uri.GetPath()));
  if (!path.empty() && path[0] != '/') path.insert(path.begin(), '/');

  std::string server = Utf8(uri.GetServer());
  // A colon within the server name means an IPv6 address, which needs brackets to keep its colons
  // apart from the one before the port.
  if (server.find(':') != std::string::npos && server[0] != '[') {
    server.insert(server.begin(), '[');
    server += ']';
  }
  // The port is part of the address: without it every server on another port is missed.
  std::string url = Utf8(uri.GetScheme()) + "://" + server;
  if (uri.HasPort()) {
    url += ':';
    url += Utf8(uri.GetPort());
  }
  url += path;

  std::string query = Utf8(uri.GetQuery());
  if (!query.empty()) {
    // Servers commonly read a bare "+" in a query as a space, so "a=1+2" is sent as "a=1%2B2".
    ReplaceAllIn(query, "+", "%2B");
    ReplaceAllIn(query, "/", "%2F");
    url += "?" + query;
  }
  std::string extra;
  for (const auto& p : params_) {
    if (p.kind != ParamKind::Query) continue;
    if (!extra.empty()) extra += "&";
    extra += util::PercentEncode(p.name) + "=" + util::PercentEncode(p.value);
  }
  // The added parameters continue an existing query with "&", or start one with "?".
  if (!extra.empty()) url += (query.empty() ? "?" : "&") + extra;
  return url;
}

// Runs the request and returns true only for a completed transfer with status 200; with an output
// file, the file must also have been put in place. libcurl is given pointers to local objects
// here, which must stay alive until the transfer is over.
bool DownloadAgentCurl::Perform() {
  if (!handle_) {
    errorText_ = L"Unable to start a transfer";
    return false;
  }
  CURL* curl = static_cast<CURL*>(handle_);

  // HEAD has its own option so that libcurl does not wait for a body. For PUT and DELETE only the
  // verb changes; a body still comes from the Post parameters. GET is the default, and POST
  // follows from having such parameters.
  if (method_ == HttpMethod::Head)
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  else if (method_ == HttpMethod::Put)
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  else if (method_ == HttpMethod::Delete)
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");

  TransferSink sink;
  const bool toFile = !outputFile_.empty();
  if (toFile) {
    // Dropped without Commit on every failing path, which leaves the target untouched.
    sink.file = std::make_unique<platform::FileReplacement>(platform::ToUtf8(outputFile_));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
  } else {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToMemory);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);

  if (progress_) {
    // The double-based progress callback is the interface the callers implement.
    CURL_IGNORE_DEPRECATION(
      curl_easy_setopt(curl, CURLOPT_PROGRESSFUNCTION, progress_);
      curl_easy_setopt(curl, CURLOPT_PROGRESSDATA, progressData_);
    )
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }

  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

  const std::string url = BuildUrl();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());

  curl_httppost* form = nullptr;
  const RequestParam* firstPost = nullptr;
  // The first Post parameter decides the form of the body: a value there is sent as the whole
  // body, while an empty one turns all Post parameters into a multipart form.
  for (const auto& p : params_)
    if (p.kind == ParamKind::Post) {
      firstPost = &p;
      break;
    }
  if (firstPost && !firstPost->value.empty()) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The explicit size lets the body contain zero bytes. libcurl does not copy it, so the
    // parameters must not change during the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(firstPost->value.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, firstPost->value.c_str());
  } else if (firstPost) {
    curl_httppost* last = nullptr;
    CURL_IGNORE_DEPRECATION(
      for (const auto& p : params_) {
        if (p.kind != ParamKind::Post) continue;
        // Name and contents are copied into the form, which is released after the transfer.
        curl_formadd(&form, &last, CURLFORM_COPYNAME, p.name.c_str(), CURLFORM_COPYCONTENTS, p.value.c_str(),
                     CURLFORM_CONTENTSLENGTH, static_cast<long>(p.value.size()), CURLFORM_END);
      }
      if (form) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_HTTPPOST, form);
      }
    )
  }

  const std::string& agent = userAgent_.empty() ? G().userAgent : userAgent_;
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());

  std::string caBundle;
  if (G().tls == 1) {
    const auto cwd = std::filesystem::current_path();
    const auto& refused = G().refusedCaBundles;
    // The first bundle that exists and is not refused wins, the current directory before "prev".
    // When neither qualifies, libcurl keeps its default trust settings.
    for (const auto& candidate : {cwd / "ca-bundle.crt", cwd / "prev" / "ca-bundle.crt"}) {
      std::error_code ec;
      if (!std::filesystem::exists(candidate, ec) ||
          std::find(refused.begin(), refused.end(), candidate.string()) != refused.end())
        continue;
      caBundle = candidate.string();
      break;
    }
    if (!caBundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());
  }

  // Only values that are present are set, so an empty one leaves libcurl's default in force.
  const std::string sshPublic = platform::ToUtf8(sshPublicKey_);
  const std::string sshPrivate = platform::ToUtf8(sshPrivateKey_);
  const std::string user = platform::ToUtf8(userName_);
  const std::string password = platform::ToUtf8(password_);
  if (!sshPublic.empty()) curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, sshPublic.c_str());
  if (!sshPrivate.empty()) curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, sshPrivate.c_str());
  if (!user.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
  if (!password.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());

  curl_slist* headerList = nullptr;
  // libcurl uses this list in place, so it is freed only after the transfer.
  for (const auto& h : headers_) headerList = curl_slist_append(headerList, h.c_str());
  if (headerList) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

  // A dead server must not hold the caller for ever; a slow but moving transfer is never cut.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, G().connectSeconds);
  // The transfer is given up when it stays below 1 byte a second for the whole stall time, 60
  // seconds unless changed.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, G().stallSeconds);

  const CURLcode result = curl_easy_perform(curl);
  redirectUrl_.clear();
  if (result == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode_);
    // Redirects are not followed here; the address the server named is kept for the caller.
    const char* redirect = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
      redirectUrl_ = platform::FromUtf8(redirect);
  }
  // Detached before it is freed, so that the handle, which outlives this call, keeps no pointer to
  // released memory.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headerList);
  if (form) {
    CURL_IGNORE_DEPRECATION(
      curl_easy_setopt(curl, CURLOPT_HTTPPOST, nullptr);
      curl_formfree(form);
    )
  }
  // The buffer is local to this call, while the handle may still be used afterwards.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

  errorText_ = platform::FromUtf8(errorBuffer);
  // The status is updated only by a completed transfer, so the result code is tested first: a 200
  // left from an earlier call must not count.
  const bool transferred = result == CURLE_OK && responseCode_ == 200;
  // For a reply kept in memory this is only a mark and the call can still succeed, so the caller
  // has to look at it. A file is turned down below.
  mayBeCut_ = transferred && ReplyMayBeCut(curl, sink.headers, method_ == HttpMethod::Head, responseCode_);
  if (toFile) {
    // A file that could not be written whole says why, rather than libcurl's "write error".
    if (!sink.file->Error().empty()) {
      errorText_ = platform::FromUtf8(sink.file->Error());
      return false;
    }
    if (!transferred) return false;  // the old file, if any, stays as it was
    // A file is kept only whole: nothing but its length or its chunks tells that it is.
    if (mayBeCut_) {
      curl_off_t arrived = 0;
      curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &arrived);
      errorText_ = L"the server's reply gave no length and ended with its connection, so it may be cut short (" +
                   std::to_wstring(static_cast<long long>(arrived)) + L" bytes arrived)";
      return false;
    }
    if (!sink.file->Commit()) {
      errorText_ = platform::FromUtf8(sink.file->Error());
      return false;
    }
    return true;
  }
  // The body of any completed transfer is kept, even when the status makes the result false, so
  // the text of an error page can be read.
  if (result == CURLE_OK) received_ = std::move(sink.memory);
  return transferred;
}

// Signs the named Post and Query parameters, so all of them must be added before the call. A raw
// body has no name and stays out, and Path parameters count through the address they are filled
// into.
bool DownloadAgentCurl::PerformSigned(OAuth& signer) {
  OAuth::ParamSet set;
  for (const auto& p : params_)
    if ((p.kind == ParamKind::Post || p.kind == ParamKind::Query) && !p.name.empty())
      set.insert(util::PercentEncode(p.name) + "=" + util::PercentEncode(p.value));
  if (!signer.ComputeSignature(static_cast<int>(method_), platform::FromUtf8(FillPlaceholders(platform::ToUtf8(url_))),
                               set)) {
    errorText_ = L"Unable to sign the request";
    return false;
  }
  const std::string header = signer.GetAuthorizationHeader();
  if (!header.empty()) AddHeader("Authorization", header);
  return Perform();
}

// Treats the address as a plain file path. The file is copied as a whole, copied in blocks when
// there is a progress callback, or read into memory when no output file is set.
bool DownloadAgentFilesystem::Perform() {
  namespace fs = std::filesystem;
  const fs::path source(platform::ToUtf8(url_));
  std::error_code ec;
  if (!outputFile_.empty()) {
    const fs::path target(platform::ToUtf8(outputFile_));
    if (!progress_) return fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    // Copy in blocks so the callback sees the progress, in KiB; the copy replaces the target whole.
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) return false;
    platform::FileReplacement out(target.string());
    const double totalKiB = static_cast<double>(fs::file_size(source, ec)) / 1024.0;
    std::vector<char> block(256 * 1024);
    double copied = 0;
    bool ok = true;
    for (;;) {
      const size_t got = std::fread(block.data(), 1, block.size(), in);
      // When the size is an exact multiple of the block, the last read returns nothing and there
      // is nothing to write.
      if (got > 0 && !out.Write(block.data(), got)) ok = false;
      copied += static_cast<double>(got);
      // A result other than 0 cancels the copy. For a file of 300 KiB the callback sees 256 and
      // then 300, each of 300.
      if (ok && progress_(nullptr, totalKiB, copied / 1024.0, 0, 0) != 0) ok = false;
      // A short read means the end of the file or an error; the check after the loop tells them
      // apart.
      if (!ok || got < block.size()) break;
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (!ok || !out.Commit()) {
      if (!out.Error().empty()) errorText_ = platform::FromUtf8(out.Error());
      return false;
    }
    return true;
  }
  if (!fs::exists(source, ec)) {
    errorText_ = L"Unable to find target file  (Note: If started via 'Run as admin', mapped drives will not be visible!)";
    return false;
  }
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return false;
  const auto size = fs::file_size(source, ec);
  std::string data(ec ? 0 : size, '\0');
  // Fewer bytes than the size promised is a failure, while an empty file passes with 0 of 0.
  const bool ok = !ec && std::fread(data.data(), 1, data.size(), in) == data.size();
  std::fclose(in);
  if (!ok) return false;
  received_ = std::move(data);
  return true;
}

void GlobalInit(const std::wstring& product, const std::wstring& version, int tlsBackend) {
  // This libcurl has one TLS back end (OpenSSL). The number only decides where trust comes
  // from: 1 the CA bundle beside the program, otherwise the system's certificate store.
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  // The choice of back end has to precede curl_global_init, and matters only to a libcurl built
  // with several.
  if (info && (info->features & CURL_VERSION_MULTI_SSL)) curl_global_sslset(CURLSSLBACKEND_OPENSSL, nullptr, nullptr);
  // 0 asks for an automatic choice: the bundle under Wine, the system's store elsewhere.
  if (tlsBackend == 0)
    G().tls = util::IsRunningOnWine() ? 1 : 2;
  else
    G().tls = tlsBackend;
  curl_global_init(CURL_GLOBAL_ALL);
  G().userAgent = platform::ToUtf8(product + L"/" + version);
}

// Paths are compared as exact text with the bundle's full path under the current directory.
void SetRefusedCaBundles(std::vector<std::string> paths) { G().refusedCaBundles = std::move(paths); }

// Agents release their handles in their destructors, so they must be gone before this is called.
void GlobalCleanup() {
  // No OPENSSL_cleanup: OpenSSL 3 cleans up at exit, and after an explicit clean-up it cannot
  // be used again, so a second engine in the process could not compute digests.
  curl_global_cleanup();
}

int TlsBackend() { return G().tls; }

}  // namespace net
