// HTTP(S) transfers: one agent per request, performed synchronously in the calling thread.
#pragma once

#include <string>
#include <vector>

namespace net {

class OAuth;

// Arguments: the progress data, then total and current download, total and current upload.
// A non-zero return aborts the transfer.
using ProgressCallback = int (*)(void* data, double downloadTotal, double downloaded, double uploadTotal,
                                 double uploaded);

enum class ParamKind { Post = 1, Path = 2, Query = 3 };

// Only Head, Put and Delete change what is sent; otherwise Post parameters decide GET or POST.
enum class HttpMethod { Get = 1, Post = 2, Head = 3, Put = 4, Delete = 5 };

struct RequestParam {
  std::string name;   // UTF-8
  std::string value;  // UTF-8
  ParamKind kind;
};

class DownloadAgent {
 public:
  explicit DownloadAgent(const std::wstring& url);
  virtual ~DownloadAgent() = default;
  DownloadAgent(const DownloadAgent&) = delete;
  DownloadAgent& operator=(const DownloadAgent&) = delete;

  // Runs the transfer; true on success. Meant to be called once per agent.
  virtual bool Perform() = 0;

  void SetProgressCallback(ProgressCallback callback, void* data) {
    progress_ = callback;
    progressData_ = data;
  }
  // Empty: the body is kept in memory; otherwise it is written to this file.
  void SetOutputFile(const std::wstring& path) { outputFile_ = path; }
  void SetSshKeyFiles(const std::wstring& publicKey, const std::wstring& privateKey) {
    sshPublicKey_ = publicKey;
    sshPrivateKey_ = privateKey;
  }
  void SetUserName(const std::wstring& name) { userName_ = name; }
  void SetPassword(const std::wstring& password) { password_ = password; }

  const std::wstring& GetUrl() const { return url_; }
  const std::wstring& GetOutputFile() const { return outputFile_; }
  // The last transfer's error message; empty when there was none.
  const std::wstring& GetErrorText() const { return errorText_; }
  // HTTP status of the last completed transfer; 0 until one completes.
  long GetResponseCode() const { return responseCode_; }
  // Where the last transfer's answer redirected to (redirects are not followed); empty for none.
  const std::wstring& GetRedirectUrl() const { return redirectUrl_; }
  // The body of a memory transfer; data() is followed by a zero byte that is not counted.
  const std::string& GetData() const { return received_; }
  std::size_t GetSize() const { return received_.size(); }

 protected:
  ProgressCallback progress_ = nullptr;
  void* progressData_ = nullptr;
  std::wstring outputFile_;
  std::wstring errorText_;
  long responseCode_ = 0;
  std::wstring redirectUrl_;
  std::string received_;
  std::wstring url_;
  std::wstring sshPrivateKey_;
  std::wstring sshPublicKey_;
  std::wstring userName_;
  std::wstring password_;
};

class DownloadAgentCurl : public DownloadAgent {
 public:
  // An empty user agent means the process default from GlobalInit.
  explicit DownloadAgentCurl(const std::wstring& url, const std::wstring& userAgent = std::wstring());
  ~DownloadAgentCurl() override;

  bool Perform() override;
  // Signs the request with the signer (which stays the caller's), adds its Authorization header
  // and performs. False without a transfer when the request cannot be signed.
  bool PerformSigned(OAuth& signer);

  // Replaces all parameters by one raw body, sent unchanged.
  void SetPostBody(const std::wstring& body);
  void SetPostBody(const std::string& body);
  void AddParam(const std::string& name, const std::string& value, ParamKind kind);
  void SetMethod(HttpMethod method) { method_ = method; }
  HttpMethod GetMethod() const { return method_; }
  // Appends the request header line name + ": " + value.
  void AddHeader(const std::string& name, const std::string& value);
  // The last transfer's body came without a length or chunks (HTTP/1), so only the connection's
  // end ended it, and it may be cut short. A file transfer then fails and keeps nothing.
  bool BodyMayBeCut() const { return mayBeCut_; }

  // The proxy of every agent constructed from now on.
  static void SetProxy(const std::wstring& proxy);
  // Limits that keep a dead server from holding a transfer for ever: the connect time-out, and
  // the time a transfer may move less than one byte a second. Tests shorten them.
  static void SetStallLimits(long connectSeconds, long stallSeconds);

 private:
  // The URL with every Path placeholder (":" + name) replaced by its value.
  std::string FillPlaceholders(std::string text) const;
  std::string BuildUrl() const;

  void* handle_;  // CURL*
  std::string userAgent_;
  std::vector<std::string> headers_;
  std::vector<RequestParam> params_;
  HttpMethod method_ = HttpMethod::Post;
  bool mayBeCut_ = false;
};

// Reads a local file: the URL is a path. Part of the family; the updater does not use it.
class DownloadAgentFilesystem : public DownloadAgent {
 public:
  using DownloadAgent::DownloadAgent;
  bool Perform() override;
};

// Once per process before the first agent: libcurl's global set-up, the TLS back end
// (0 automatic, 1 OpenSSL, 2 Schannel) and the default user agent product + "/" + version.
void GlobalInit(const std::wstring& product, const std::wstring& version, int tlsBackend);
// Once at the end, when no agent is active.
void GlobalCleanup();
// The back end chosen by GlobalInit: 0 none yet, 1 OpenSSL (CA bundle rule), 2 system store.
int TlsBackend();
// CA bundles (full paths) that the CA bundle rule passes over as if they were missing.
void SetRefusedCaBundles(std::vector<std::string> paths);

}  // namespace net
