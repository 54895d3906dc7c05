// A local update server for tests: HTTPS (or plain HTTP) on 127.0.0.1 on a free port, with a
// certificate from a throw-away CA. It answers POSTs to "/update.php" from a scenario the test
// sets (check replies, archives, data files, data-request replies, failures) and records every
// request it receives.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// One answer of the server.
struct Reply {
  enum class Delivery {
    Whole,    // the body at once
    Stall,    // the headers and the first half of the body, then nothing until the client leaves
    Trickle,  // the body in 1 KiB chunks with trickleMs between them
    // No Content-Length: the body whole, then the connection closed (with TLS's close_notify).
    WithoutLength,
    // No Content-Length: the first half of the body, then the connection closed without TLS's
    // close_notify, as a connection cut on the way looks.
    CutWithoutLength,
    // "Transfer-Encoding: chunked", in 1 KiB chunks.
    Chunked,
  };

  int status = 200;
  std::string body;
  std::filesystem::path file;  // when set, the body is this file's bytes, read when answering
  std::string contentType = "text/xml";
  std::string location;  // sent as Location when not empty (redirects)
  Delivery delivery = Delivery::Whole;
  int trickleMs = 0;

  static Reply Ok(std::string body) {
    Reply r;
    r.body = std::move(body);
    return r;
  }
  static Reply File(std::filesystem::path file) {
    Reply r;
    r.file = std::move(file);
    r.contentType = "application/octet-stream";
    return r;
  }
  static Reply Status(int status, std::string body = std::string()) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static Reply Redirect(std::string location, int status = 302) {
    Reply r;
    r.status = status;
    r.location = std::move(location);
    return r;
  }
};

// One request as it arrived.
struct RecordedRequest {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string body;                                          // the exact bytes

  // The first header of that name (any case); empty when absent.
  std::string Header(const std::string& name) const;
  // The target without its query.
  std::string Path() const;
  // The fields of a form-encoded body, decoded ("+" is a blank); the last of a name wins.
  std::map<std::string, std::string> Form() const;
  std::string Field(const std::string& name) const;
};

class UpdateServer {
 public:
  struct Options {
    bool tls = true;
    // Present a certificate from another CA than the one CaPem() gives to clients.
    bool foreignCertificate = false;
    int port = 0;  // 0: a free port
  };

  UpdateServer();
  explicit UpdateServer(const Options& options);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Stops listening and ends every connection; the destructor does it too.
  void Stop();

  int Port() const { return port_; }
  std::string BaseUrl() const;  // "https://127.0.0.1:<port>"
  std::string Url() const;      // BaseUrl() + "/update.php"
  std::wstring WideUrl() const;
  // The CA clients should trust, as PEM; WriteCaBundle writes it to a file.
  const std::string& CaPem() const { return caPem_; }
  void WriteCaBundle(const std::filesystem::path& file) const;

  // POST /update.php, by the form's action field.
  void SetCheckReply(Reply reply);                                                     // action=check
  void SetArchive(const std::string& app, const std::string& client, const std::string& ver,
                  Reply reply);                                                        // action=dl
  void SetDataFile(const std::string& app, const std::string& file, Reply reply);     // action=lu
  void SetDataReply(Reply reply);                                                      // action=data
  // Any request to another path, whatever its method.
  void SetRoute(const std::string& path, Reply reply);
  // While set, every request gets this answer.
  void SetFailure(std::optional<Reply> reply);
  // Answers from files in a folder, looked up when a request comes (see update_server.cpp).
  void ServeFolder(const std::filesystem::path& folder);
  // Called with every request as it arrives (from the server's threads).
  void SetLogger(std::function<void(const RecordedRequest&)> logger);

  std::vector<RecordedRequest> Requests() const;

 private:
  class Connection;

  void AcceptLoop();
  void Serve(Connection& connection);
  Reply Answer(const RecordedRequest& request) const;
  bool Send(Connection& connection, const Reply& reply) const;

  Options options_;
  std::string caPem_;
  void* ssl_ = nullptr;  // SSL_CTX*
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<RecordedRequest> requests_;
  std::optional<Reply> checkReply_, dataReply_, failure_;
  std::map<std::string, Reply> archives_, dataFiles_, routes_;
  std::filesystem::path folder_;
  std::function<void(const RecordedRequest&)> logger_;
};

}  // namespace testsupport
