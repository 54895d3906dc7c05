/*
 * Serves HTTP/1.1 on the loopback address, one request per connection, with replies set in code or
 * read from a folder, and records the requests it has read in full. The constructor prepares TLS
 * and the listening socket, then starts the acceptor thread, which gives each client its own
 * worker. There Serve reads the request, Answer chooses the reply and Send delivers it, on purpose
 * incompletely for some delivery modes. mutex_ guards the replies, the records and the worker
 * list; stopping_ ends the socket waits so that Stop can join the threads.
 */
#include "servers/update_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include "servers/test_ca.h"

// Folder layout for ServeFolder:
//   check.xml                      reply to action=check
//   data.txt                       reply to action=data
//   dl/<app>[+<client>]-<ver>.zip  archives for action=dl
//   lu/<app>/<file>.xml            data files for action=lu
// Answers set in code take precedence over files.

namespace testsupport {

namespace {

// Socket waits are cut into slices of this length, so a stop is noticed after about 50 ms at the
// latest.
constexpr int kPollMs = 50;
// Checked before each read, so a header may overshoot this by up to one read buffer before the
// connection is dropped.
constexpr size_t kMaxHeader = 64 * 1024;
constexpr size_t kBlock = 256 * 1024;

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char can hold.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "a+b%21" becomes "a b!". A percent sign without two hex digits after it, as in "%4" or "%zz", is
// kept as it stands.
std::string FormDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// The result is both the key in archives_ and the file name under dl: "demo", "", "1.2" gives
// "demo-1.2.zip", and client "x" gives "demo+x-1.2.zip".
std::string ArchiveKey(const std::string& app, const std::string& client, const std::string& ver) {
  return app + (client.empty() ? "" : "+" + client) + "-" + ver + ".zip";
}

}  // namespace

// One accepted socket, with TLS when the server has it; every wait gives up when the server stops.
class UpdateServer::Connection {
 public:
  Connection(int fd, SSL_CTX* ctx, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {
    if (ctx) {
      ssl_ = SSL_new(ctx);
      SSL_set_fd(ssl_, fd_);
    }
  }
  // SSL_set_fd leaves the socket's ownership with the caller, so the descriptor is closed here in
  // both cases, after the TLS object that uses it.
  ~Connection() {
    if (ssl_) SSL_free(ssl_);
    ::close(fd_);
  }

  // The socket is non-blocking, so SSL_accept is repeated, each time after waiting for the
  // direction it asks for.
  bool Handshake() {
    if (!ssl_) return true;
    for (;;) {
      const int r = SSL_accept(ssl_);
      if (r == 1) return true;
      if (!WaitFor(SSL_get_error(ssl_, r))) return false;
    }
  }

  // Some bytes, or 0 when the peer closed, failed or the server stops.
  long Read(char* buffer, size_t size) {
    for (;;) {
      if (ssl_) {
        const int r = SSL_read(ssl_, buffer, static_cast<int>(size));
        if (r > 0) return r;
        // A TLS read may need to write first, so the wait follows the reported error instead of
        // assuming input.
        if (!WaitFor(SSL_get_error(ssl_, r))) return 0;
      } else {
        const ssize_t r = ::recv(fd_, buffer, size, 0);
        if (r > 0) return r;
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return 0;
        if (!Poll(POLLIN)) return 0;
      }
    }
  }

  // Returns true only when all bytes were taken; a partial write moves data forward and the loop
  // goes on with the rest.
  bool Write(const char* data, size_t size) {
    while (size > 0) {
      if (ssl_) {
        // OpenSSL expects a retried write to repeat the same buffer and length; data and size
        // change only after success, which keeps to that.
        const int r = SSL_write(ssl_, data, static_cast<int>(size));
        if (r > 0) {
          data += r;
          size -= static_cast<size_t>(r);
        } else if (!WaitFor(SSL_get_error(ssl_, r))) {
          return false;
        }
      } else {
        // MSG_NOSIGNAL turns a write to a departed client into an error. SSL_write has no such
        // flag, so the worker thread blocks SIGPIPE instead.
        const ssize_t r = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (r > 0) {
          data += r;
          size -= static_cast<size_t>(r);
        } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
          if (!Poll(POLLOUT)) return false;
        } else {
          return false;
        }
      }
    }
    return true;
  }
  bool Write(const std::string& s) { return Write(s.data(), s.size()); }

  // Waits, reading and dropping anything that comes, until the peer leaves or the server stops.
  void WaitUntilGone() {
    char sink[4096];
    while (Read(sink, sizeof sink) > 0) {
    }
  }

  // Only the sending side is shut: the client sees the end of the data while this side can still
  // read. SSL_shutdown is called once, so it sends close_notify without waiting for the client's.
  void Close() {
    if (ssl_) SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_WR);
  }
  // Ends the connection without TLS's close_notify: only the TCP end comes.
  void CloseWithoutNotify() { ::shutdown(fd_, SHUT_WR); }

 private:
  bool Poll(short events) {
    while (!stopping_) {
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, kPollMs);
      // An error or hang-up also counts as ready; the read or write that follows reports it.
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
    return false;
  }
  bool WaitFor(int sslError) {
    if (sslError == SSL_ERROR_WANT_READ) return Poll(POLLIN);
    if (sslError == SSL_ERROR_WANT_WRITE) return Poll(POLLOUT);
    // OpenSSL's error queue belongs to the thread, and entries left in it could distort a later
    // SSL_get_error.
    ERR_clear_error();
    return false;
  }

  int fd_;
  SSL* ssl_ = nullptr;
  const std::atomic<bool>& stopping_;
};

// The first header with this name wins, whatever its case. A missing header and an empty one both
// give an empty string.
std::string RecordedRequest::Header(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& [n, v] : headers)
    if (Lower(n) == wanted) return v;
  return std::string();
}

// Without a question mark find returns npos, and substr then yields the whole target.
std::string RecordedRequest::Path() const { return target.substr(0, target.find('?')); }

std::map<std::string, std::string> RecordedRequest::Form() const {
  std::map<std::string, std::string> fields;
  // Only the start is compared, so a suffix such as "; charset=utf-8" is accepted. Another content
  // type gives an empty map.
  if (Lower(Header("Content-Type")).rfind("application/x-www-form-urlencoded", 0) != 0) return fields;
  size_t start = 0;
  // For "a=1&b" the first round stores a as "1" and moves start to 4; the second stores b as empty
  // and moves start to 6, past the size of 5, which ends the loop. Empty pairs are skipped, and a
  // repeated name keeps its last value.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      fields[FormDecode(pair.substr(0, eq))] = eq == std::string::npos ? std::string() : FormDecode(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return fields;
}

std::string RecordedRequest::Field(const std::string& name) const {
  const auto fields = Form();
  const auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

UpdateServer::UpdateServer() : UpdateServer(Options()) {}

UpdateServer::UpdateServer(const Options& options) : options_(options) {
  if (options_.tls) {
    TestCa ca;
    caPem_ = ca.CertificatePem();
    std::unique_ptr<TestCa> foreign;
    if (options_.foreignCertificate) foreign = std::make_unique<TestCa>("Foreign Test CA");
    // With foreignCertificate the server's identity is signed by a second CA while caPem_ still
    // holds the first, so a client that trusts only caPem_ must refuse the connection.
    const PemPair identity = (foreign ? *foreign : ca).IssueServerCertificate();

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Both memory BIOs read straight from the strings in identity, which therefore has to outlive
    // them.
    BIO* certBio = BIO_new_mem_buf(identity.certificate.data(), static_cast<int>(identity.certificate.size()));
    BIO* keyBio = BIO_new_mem_buf(identity.privateKey.data(), static_cast<int>(identity.privateKey.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool ok = ctx && cert && key && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    // The context keeps its own references to certificate and key, so ours are released on success
    // and on failure; the free functions accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!ok) {
      SSL_CTX_free(ctx);
      throw std::runtime_error("test server: TLS set-up failed");
    }
    ssl_ = ctx;
  }

  // Non-blocking matters for accept: a client may vanish between the poll and the accept, and a
  // blocking call would then hold up Stop.
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(options_.port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // getsockname writes the bound address back into addr, so with port 0 the port chosen by the
  // kernel ends up in port_.
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (listenFd_ >= 0) ::close(listenFd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ssl_));
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  // The thread starts last because it uses the socket, the TLS context and the options set above.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

UpdateServer::~UpdateServer() {
  Stop();
  // Freed only after Stop has joined the workers, whose connections are created from this context.
  SSL_CTX_free(static_cast<SSL_CTX*>(ssl_));
}

void UpdateServer::Stop() {
  // Only the first call does the work, so the destructor may follow an explicit Stop.
  if (stopping_.exchange(true)) return;
  // The acceptor goes first: once it has ended, no worker can be added to the list taken below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without holding mutex_, because a worker may still need it in Serve or Answer and would
  // otherwise never finish.
  for (auto& w : workers) w.join();
  ::close(listenFd_);
}

std::string UpdateServer::BaseUrl() const {
  return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}
std::string UpdateServer::Url() const { return BaseUrl() + "/update.php"; }
std::wstring UpdateServer::WideUrl() const {
  const std::string url = Url();
  // Widening byte by byte is enough, as the URL consists of ASCII characters only.
  return std::wstring(url.begin(), url.end());
}

void UpdateServer::WriteCaBundle(const std::filesystem::path& file) const {
  // A bare file name goes into the working folder.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << caPem_;
  // The flush also reports a file that could not be opened, since the stream is then already in a
  // failed state.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// The setters may be called while clients are being served: Answer copies the reply under the same
// lock, so a change counts from the next request answered.
void UpdateServer::SetCheckReply(Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  checkReply_ = std::move(reply);
}
void UpdateServer::SetArchive(const std::string& app, const std::string& client, const std::string& ver, Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  archives_[ArchiveKey(app, client, ver)] = std::move(reply);
}
void UpdateServer::SetDataFile(const std::string& app, const std::string& file, Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The key has no extension, "demo/list" for example, while the folder lookup in Answer adds
  // ".xml".
  dataFiles_[app + "/" + file] = std::move(reply);
}
void UpdateServer::SetDataReply(Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  dataReply_ = std::move(reply);
}
void UpdateServer::SetRoute(const std::string& path, Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(reply);
}
// While a failure is set it answers every request, whatever the path; nullopt brings the normal
// replies back.
void UpdateServer::SetFailure(std::optional<Reply> reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  failure_ = std::move(reply);
}
void UpdateServer::ServeFolder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  folder_ = folder;
}
void UpdateServer::SetLogger(std::function<void(const RecordedRequest&)> logger) {
  std::lock_guard<std::mutex> lock(mutex_);
  logger_ = std::move(logger);
}

std::vector<RecordedRequest> UpdateServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void UpdateServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Finished workers stay in the list too, until Stop joins them.
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, fd] {
      // TLS writes to a client that went away raise SIGPIPE in the writing thread: keep it
      // blocked here so the write fails with EPIPE instead of ending the process.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      // The connection lives on the worker's stack, so the socket is closed as soon as Serve
      // returns, by whichever path.
      Connection connection(fd, static_cast<SSL_CTX*>(ssl_), stopping_);
      Serve(connection);
    });
  }
}

// A failed handshake, an overlong header, a malformed request line or a body cut short ends the
// connection without an answer and without a record.
void UpdateServer::Serve(Connection& connection) {
  if (!connection.Handshake()) return;

  std::string data;
  char buffer[16384];
  size_t headerEnd;
  // The search covers all data again after each read, because the blank line may be split between
  // two reads.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHeader) return;
    const long n = connection.Read(buffer, sizeof buffer);
    if (n <= 0) return;
    data.append(buffer, static_cast<size_t>(n));
  }

  RecordedRequest request;
  const std::string head = data.substr(0, headerEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  // In "POST /update.php HTTP/1.1" the spaces are at 4 and 16, so the target is the 11 characters
  // from 5. A line with a single space has sp1 equal to sp2 and is dropped.
  const size_t sp1 = requestLine.find(' ');
  const size_t sp2 = requestLine.rfind(' ');
  if (sp1 == std::string::npos || sp2 <= sp1) return;
  request.method = requestLine.substr(0, sp1);
  request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  // lineEnd is the end of the line handled last; npos means that no header follows. Lines without
  // a colon are skipped.
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t valueStart = line.find_first_not_of(" \t", colon + 1);
    request.headers.emplace_back(line.substr(0, colon),
                                 valueStart == std::string::npos ? std::string() : line.substr(valueStart));
  }

  // Such a client holds its body back until it gets this interim answer, so waiting for the body
  // first would stall both sides.
  if (Lower(request.Header("Expect")) == "100-continue" && !connection.Write("HTTP/1.1 100 Continue\r\n\r\n")) return;
  const std::string lengthText = request.Header("Content-Length");
  const size_t length = lengthText.empty() ? 0 : std::stoull(lengthText);
  // The last header read may already have brought part of the body; the rest is read up to length,
  // and the resize below drops anything beyond it.
  request.body = data.substr(headerEnd + 4);
  while (request.body.size() < length) {
    const long n = connection.Read(buffer, sizeof buffer);
    if (n <= 0) return;
    request.body.append(buffer, static_cast<size_t>(n));
  }
  request.body.resize(length);

  std::function<void(const RecordedRequest&)> logger;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the answer is sent, so a test that has its reply finds the request in
    // Requests().
    requests_.push_back(request);
    logger = logger_;
  }
  // Called outside the lock, so the logger may itself call methods that take mutex_. It runs on
  // the worker's thread, and several workers may call it at once.
  if (logger) logger(request);

  if (Send(connection, Answer(request))) {
    connection.Close();
    connection.WaitUntilGone();  // closing first could reset the connection before the client has read it all
  }
}

// The failure reply comes first, then the routes for other paths, then the action of a POST to
// /update.php. A route set for /update.php itself is not consulted.
Reply UpdateServer::Answer(const RecordedRequest& request) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) return *failure_;
  const std::string path = request.Path();
  if (path != "/update.php") {
    const auto it = routes_.find(path);
    return it != routes_.end() ? it->second : Reply::Status(404, "Not Found");
  }
  if (request.method != "POST") return Reply::Status(404, "Not Found");

  const auto form = request.Form();
  auto field = [&form](const char* name) {
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  };
  auto fromFolder = [this](const std::filesystem::path& relative) -> std::optional<Reply> {
    std::error_code ec;
    // The error code overload does not throw, so an unreadable or missing file simply counts as no
    // reply and leads to the 404 at the end.
    if (folder_.empty() || !std::filesystem::is_regular_file(folder_ / relative, ec)) return std::nullopt;
    Reply r = Reply::File(folder_ / relative);
    if (relative.extension() == ".xml") r.contentType = "text/xml";
    return r;
  };
  std::optional<Reply> reply;
  const std::string action = field("action");
  if (action == "check") {
    reply = checkReply_ ? checkReply_ : fromFolder("check.xml");
  } else if (action == "data") {
    reply = dataReply_ ? dataReply_ : fromFolder("data.txt");
  } else if (action == "dl") {
    const std::string key = ArchiveKey(field("app"), field("client"), field("ver"));
    const auto it = archives_.find(key);
    reply = it != archives_.end() ? std::optional<Reply>(it->second) : fromFolder(std::filesystem::path("dl") / key);
  } else if (action == "lu") {
    const auto it = dataFiles_.find(field("app") + "/" + field("file"));
    // With app "demo" and file "list" this looks for lu/demo/list.xml.
    reply = it != dataFiles_.end() ? std::optional<Reply>(it->second)
                                   : fromFolder(std::filesystem::path("lu") / field("app") / (field("file") + ".xml"));
  }
  return reply ? *reply : Reply::Status(404, "Not Found");
}

// True means the reply went out whole and the caller should close the connection; false means it
// failed, or that a stalled or cut delivery has already run its course.
bool UpdateServer::Send(Connection& connection, const Reply& reply) const {
  std::ifstream file;
  size_t size = reply.body.size();
  if (!reply.file.empty()) {
    file.open(reply.file, std::ios::binary);
    std::error_code ec;
    // A file that cannot be opened is sent as an empty body with the reply's own status.
    size = file ? static_cast<size_t>(std::filesystem::file_size(reply.file, ec)) : 0;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  head += "Content-Type: " + reply.contentType + "\r\n";
  // With neither a length nor chunks, only the end of the connection tells the client that the
  // body is over.
  const bool withoutLength =
      reply.delivery == Reply::Delivery::WithoutLength || reply.delivery == Reply::Delivery::CutWithoutLength;
  if (reply.delivery == Reply::Delivery::Chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else if (!withoutLength)
    head += "Content-Length: " + std::to_string(size) + "\r\n";
  if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!connection.Write(head)) return false;

  // What to send before holding back: all of it, or half of it for a stall.
  const bool half = reply.delivery == Reply::Delivery::Stall || reply.delivery == Reply::Delivery::CutWithoutLength;
  const bool chunked = reply.delivery == Reply::Delivery::Chunked;
  // A stalled body of 1001 bytes is announced as 1001 but stops after 500, so the client goes on
  // waiting. CutWithoutLength sends the same half but announces no size.
  const size_t sendable = half ? size / 2 : size;
  const size_t chunk = reply.delivery == Reply::Delivery::Trickle || chunked ? 1024 : kBlock;
  std::vector<char> block(chunk);
  size_t sent = 0;
  while (sent < sendable) {
    const size_t n = std::min(chunk, sendable - sent);
    if (file.is_open()) {
      // A file that has become shorter than the announced size ends the delivery here.
      if (!file.read(block.data(), static_cast<std::streamsize>(n))) return false;
    } else {
      std::memcpy(block.data(), reply.body.data() + sent, n);
    }
    if (chunked) {
      char line[32];
      // Chunk sizes are written in hexadecimal: 1024 bytes as "400", a last piece of 100 bytes as
      // "64".
      std::snprintf(line, sizeof line, "%zx\r\n", n);
      if (!connection.Write(line)) return false;
    }
    if (!connection.Write(block.data(), n)) return false;
    if (chunked && !connection.Write("\r\n")) return false;
    sent += n;
    if (reply.delivery == Reply::Delivery::Trickle && sent < sendable && reply.trickleMs > 0) {
      // The pause is taken in steps of 10 ms so that Stop need not wait for all of it; 25 ms
      // becomes three steps. None follows the last block.
      for (int waited = 0; waited < reply.trickleMs && !stopping_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (reply.delivery == Reply::Delivery::Stall) {
    connection.WaitUntilGone();
    return false;
  }
  // The zero-sized chunk ends the body; for an empty body it is the only one sent.
  if (chunked && !connection.Write("0\r\n\r\n")) return false;
  if (reply.delivery == Reply::Delivery::CutWithoutLength) {
    // Over TLS the missing close_notify is the client's sign that the body was cut; over plain TCP
    // this looks like a normal end.
    connection.CloseWithoutNotify();
    connection.WaitUntilGone();
    return false;
  }
  return true;
}

}  // namespace testsupport
