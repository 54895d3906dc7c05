/*
 * Checks a file against an expected MD5 text, makes random bytes and nonces, and signs data
 * through OpenSSL. Failure shows only in the result, false or an empty string, so callers must
 * test it before use. The functions keep no state between calls.
 */
#include "net/crypto.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/platform.h"
#include "platform/random_bytes.h"

namespace net {

namespace {

// Files are hashed block by block, so memory use does not grow with their size.
constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kRandomCount = 16;

// The value of one hexadecimal digit, or -1, which the digest check rules out before it does any
// arithmetic.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Closes the descriptor on every way out of the function.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

bool VerifyFileMd5(const std::wstring& path, const std::wstring& expected) {
  // Refuse malformed digest text up front: a pair that is not hex must not match anything.
  if (expected.size() != 32) return false;
  for (wchar_t c : expected)
    if (HexValue(c) < 0) return false;

  // Only a regular file reached without a link: opening a FIFO put in a download's place must not
  // block, and a link could lead anywhere.
  const OpenFile file{::open(platform::ToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  const int fd = file.fd;
  if (fd < 0) return false;
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file checked is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return false;

  std::vector<unsigned char> buffer(kReadBlock);
  std::size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal is tried again, not taken for a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got));
    total += static_cast<std::size_t>(got);
  }
  // No bytes at all still have a valid MD5, so an empty file must be turned down explicitly.
  if (total == 0) return false;

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1 || expected.size() != 2 * length) return false;
  for (unsigned int i = 0; i < length; ++i) {
    // Two characters make one byte: "a7" is 10 * 16 + 7 = 167.
    const int value = HexValue(expected[2 * i]) * 16 + HexValue(expected[2 * i + 1]);
    if (value != digest[i]) return false;
  }
  return true;
}

std::string GetRandomBytes() {
  std::string bytes(kRandomCount, '\0');
  if (!platform::RandomBytes(bytes.data(), bytes.size())) return {};
  return bytes;
}

std::string MakeNonce() {
  const std::string bytes = GetRandomBytes();
  if (bytes.size() != kRandomCount) return {};
  std::string nonce;
  for (unsigned char b : bytes) {
    // Scales a byte to 0..62: 0 gives 'A', and 128 gives 31, which is 'f'. Only 255 reaches 62,
    // and the remainder by 10 below turns that into '0'.
    const int c = static_cast<int>(b / 255.0 * 62.0);
    if (c < 26)
      nonce += static_cast<char>('A' + c);
    else if (c < 52)
      nonce += static_cast<char>('a' + (c - 26));
    else
      nonce += static_cast<char>('0' + (c - 52) % 10);
  }
  return nonce;
}

std::string SignRsa(const std::string& privateKeyPem, const std::string& data, const EVP_MD* digest) {
  BIO* bio = BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size()));
  if (!bio) return {};
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  if (!key) {
    BIO_free(bio);
    return {};
  }
  std::string signature;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::size_t length = 0;
  // The call with a null buffer only asks for the largest size. The second one takes the buffer's
  // size and leaves the real length in its place, which is what gets copied.
  if (ctx && EVP_DigestSignInit(ctx, nullptr, digest, nullptr, key) == 1 &&
      EVP_DigestSignUpdate(ctx, data.data(), data.size()) == 1 &&
      EVP_DigestSignFinal(ctx, nullptr, &length) == 1 && length > 0) {
    std::size_t capacity = length * 4;
    auto* buffer = static_cast<unsigned char*>(OPENSSL_malloc(capacity));
    if (buffer && EVP_DigestSignFinal(ctx, buffer, &capacity) == 1)
      signature.assign(reinterpret_cast<const char*>(buffer), capacity);
    // The free calls accept null, so a failed step needs no branch of its own.
    OPENSSL_free(buffer);
  }
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  BIO_free(bio);
  return signature;
}

}  // namespace net
