// The `data` mode's exchange: a payload from standard input goes to the server on behalf of one
// application, and the server's answer goes to standard output.
#include <cstdint>
#include <iostream>

#include "net/download_agent.h"
#include "platform/platform.h"
#include "engine/update_engine.h"
#include "util/string_helpers.h"

namespace {

constexpr size_t kBlock = 10240;
constexpr uint64_t kMaxPayload = 64ull << 20;  // no client of ours sends more; guards the read loop

size_t ReadBlock(std::istream& in, std::string& into) {
  char buffer[kBlock];
  in.read(buffer, kBlock);
  const auto got = static_cast<size_t>(in.gcount());
  into.append(buffer, got);
  return got;
}

// The 10 hexadecimal characters of the long length prefix, read as "%x" would read them but
// without overflowing: leading blanks, an optional "0x", then hex digits.
uint64_t HexLength(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = util::HexDigitValue(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    if (digit > 15) break;
    value = value * 16 + digit;
  }
  return value;
}

// Reads a framed payload: the length prefix, then at least that many bytes, cut to the length.
bool ReadFramed(std::istream& in, bool hexLength, std::string& payload) {
  const size_t prefix = hexLength ? 10 : 4;
  std::string data;
  ReadBlock(in, data);
  if (data.size() < prefix) return false;
  uint64_t length;
  if (hexLength) {
    length = HexLength(data.substr(0, 10));
  } else {
    const auto* b = reinterpret_cast<const unsigned char*>(data.data());
    const auto raw = static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
    if (raw & 0x80000000u) return false;  // a negative length
    length = raw;
  }
  if (length > kMaxPayload) return false;
  payload = data.substr(prefix);
  while (payload.size() < length) {
    if (ReadBlock(in, payload) == 0) return false;  // input ended before the announced length
  }
  payload.resize(length);
  return true;
}

}  // namespace

bool UpdateEngine::SendDataRequest(const std::wstring& option, UpdateRequest* request) {
  std::ios::sync_with_stdio(false);
  std::cin >> std::noskipws;
  return SendDataRequest(option, request, std::cin, std::cout);
}

bool ReadDataPayload(const std::wstring& option, std::istream& in, std::wstring& module, std::string& payload) {
  const size_t bar = option.find(L'|');
  if (bar == std::wstring::npos || bar + 1 >= option.size()) return false;

  std::wstring rest = option.substr(bar + 1);
  int framing = -1;
  if (rest[0] >= L'0' && rest[0] <= L'9') {
    framing = rest[0] - L'0';
    rest.erase(0, 1);
  }
  module = util::LettersOnly(rest);

  payload.clear();
  if (framing < 0) {
    while (ReadBlock(in, payload) > 0) {
    }
  } else if (!ReadFramed(in, framing >= 3, payload)) {
    return false;
  }
  if (framing < 2) payload = util::Base64Encode(payload.data(), payload.size());
  return true;
}

bool UpdateEngine::SendDataRequest(const std::wstring& option, UpdateRequest* request, std::istream& in,
                                   std::ostream& out) {
  const std::unique_ptr<UpdateRequest> owned(request);
  if (!request) return false;
  std::wstring module;
  std::string payload;
  if (!ReadDataPayload(option, in, module, payload)) return false;

  const std::string body = "action=data&app=" + platform::ToUtf8(request->app) + "&module=" +
                           platform::ToUtf8(module) + "&data=" + util::PercentEncode(payload);
  net::DownloadAgentCurl agent(server_url);
  agent.SetPostBody(body);
  if (!agent.Perform()) return false;
  // The reply is the asking program's, byte for byte: nothing here reads it.
  const std::string reply = agent.GetData();
  out.write(reply.data(), static_cast<std::streamsize>(reply.size()));
  out.flush();
  return !reply.empty();
}
