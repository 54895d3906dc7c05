/*
 * Answers questions about the host from environment variables and POSIX calls, and converts
 * between wide text and the UTF-8 bytes those calls take. The environment is read anew on each
 * call and nothing is cached, so a changed VOSTREL_ROOT or VOSTREL_ADMIN shows at the next
 * question. MapWindowsPath and CommonAppDataFolder both build on MachineRoot, and CanWrite
 * converts its path before asking the kernel.
 */
#include "platform/platform.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::wstring EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset, so an empty VOSTREL_ROOT still gives the fallback.
  return FromUtf8(value && *value ? value : fallback);
}

// Where VOSTREL_ADMIN=0 asks a root process to act as an ordinary user: with no root
// bypass, a file made by root is writable to such a user only through its "other" bits.
bool CanWriteAsOrdinaryUser(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<char32_t>(wc);
    // Surrogates and values past U+10FFFF have no UTF-8 form; replaced here, they leave through
    // the three-byte branch.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring FromUtf8(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    char32_t c;
    size_t extra;
    char32_t min;
    if (b < 0x80) { out += static_cast<wchar_t>(b); ++i; continue; }
    if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; min = 0x10000; }
    else { out += L'\xFFFD'; ++i; continue; }
    size_t j = 1;
    // Stops at the first byte that is no continuation, so j <= extra afterwards means a cut
    // sequence. For E2 41, j stays 1: one U+FFFD is written and 41 is read next as "A".
    for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) c = (c << 6) | (s[i + j] & 0x3F);
    // min refuses overlong forms: C0 80 decodes to 0, below 0x80.
    if (j <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += L'\xFFFD';
      i += j;  // skip the lead byte and the continuation bytes that were read
      continue;
    }
    out += static_cast<wchar_t>(c);
    i += j;
  }
  return out;
}

std::wstring MachineRoot() { return EnvOr("VOSTREL_ROOT", "/var/lib/vostrel"); }

std::wstring CommonAppDataFolder() { return MachineRoot() + L"/c/ProgramData"; }

std::wstring MapWindowsPath(const std::wstring& path) {
  std::wstring p = path;
  for (auto& ch : p)
    if (ch == L'\\') ch = L'/';
  if (p.size() >= 2 && p[1] == L':' && std::iswalpha(p[0])) {
    std::wstring drive(1, static_cast<wchar_t>(std::towlower(p[0])));
    std::wstring rest = p.substr(2);
    // "C:x" has no current folder of its drive to start from, so it maps like "C:\x".
    if (!rest.empty() && rest[0] != L'/') rest.insert(rest.begin(), L'/');
    return MachineRoot() + L"/" + drive + rest;
  }
  return p;
}

bool IsAdministrator() {
  const char* forced = std::getenv("VOSTREL_ADMIN");
  // Only the exact texts "0" and "1" override; "00" or "no" falls through to the effective user
  // id.
  if (forced && forced[0] == '0' && forced[1] == '\0') return false;
  if (forced && forced[0] == '1' && forced[1] == '\0') return true;
  return ::geteuid() == 0;
}

bool CanWrite(const std::wstring& path) {
  const std::string p = ToUtf8(path);
  const char* forced = std::getenv("VOSTREL_ADMIN");
  if (::geteuid() == 0 && forced && forced[0] == '0' && forced[1] == '\0') return CanWriteAsOrdinaryUser(p);
  // AT_EACCESS tests the effective ids; without it the real ones would be tested, which differ in
  // a setuid process.
  return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<std::string> WineVersion() { return std::nullopt; }

}  // namespace platform
