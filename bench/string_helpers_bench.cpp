// The string helpers against plain reference loops (and OpenSSL's base64) on 1 MiB of text.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdint>
#include <locale.h>
#include <random>
#include <string>
#include <vector>
#include <wctype.h>

#include "bench_main.h"
#include "util/string_helpers.h"

namespace {

// Times percent-encoding, Base64 in both directions and lowercasing, each as a pair: the util
// helper and a reference doing the same job on the same text. The inputs live in function-local
// statics, built on first use and shared from then on, with the Base64 text derived from the UTF-8
// one. main builds them up front, then hands bench::Main the pairs by name, so those strings must
// match the registered function names.
constexpr size_t kSize = 1 << 20;

// Mostly ASCII words with some accented letters, as form text and URLs carry them.
const std::string& Utf8Text() {
  static const std::string text = [] {
    // The fixed seed gives the same text on each run, which keeps results comparable between runs.
    std::mt19937 random(7);
    const char* words[] = {"Update ", "caf\xC3\xA9 ", "a=b&c ", "K\xC3\xB6ln/", "2024-01-05_", "~x.y ", "VOSTREL "};
    std::string t;
    while (t.size() < kSize) t += words[random() % 7];
    // The loop can overshoot by part of a word, so this trims to exactly 1,048,576 bytes. The cut
    // may fall inside a two-byte letter.
    t.resize(kSize);
    return t;
  }();
  return text;
}

const std::wstring& WideText() {
  static const std::wstring text = [] {
    std::mt19937 random(7);
    const wchar_t* words[] = {L"Update ", L"Caf\u00c9 ", L"A=B&c ", L"K\u00d6LN/", L"\u03a3\u03a4\u0391 ", L"VOSTREL "};
    std::wstring t;
    while (t.size() < kSize) t += words[random() % 6];
    // Counts characters, not bytes, so the ToLower rates are in characters for both sides.
    t.resize(kSize);
    return t;
  }();
  return text;
}

const std::string& Base64Text() {
  static const std::string text = [] {
    const std::string& bytes = Utf8Text();
    return util::Base64Encode(bytes.data(), bytes.size());
  }();
  return text;
}

void SetBytes(benchmark::State& state, size_t perIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * perIteration));
}

void PercentEncodeOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(util::PercentEncode(Utf8Text()));
  SetBytes(state, kSize);
}

void PercentEncodeReference(benchmark::State& state) {
  static const char hex[] = "0123456789ABCDEF";
  for (auto _ : state) {
    std::string out;
    // Three output bytes per input byte is the worst case, so appending never reallocates.
    out.reserve(Utf8Text().size() * 3);
    // unsigned char keeps bytes above 0x7F non-negative, as isalnum and the table index below
    // require. The bytes C3 A9 come out as %C3%A9.
    for (unsigned char b : Utf8Text()) {
      if (std::isalnum(b) || b == '-' || b == '.' || b == '_' || b == '~') {
        out += static_cast<char>(b);
      } else {
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 0xF];
      }
    }
    benchmark::DoNotOptimize(out);
  }
  SetBytes(state, kSize);
}

void Base64EncodeOurs(benchmark::State& state) {
  const std::string& in = Utf8Text();
  for (auto _ : state) benchmark::DoNotOptimize(util::Base64Encode(in.data(), in.size()));
  SetBytes(state, kSize);
}

void Base64EncodeOpenSsl(benchmark::State& state) {
  const std::string& in = Utf8Text();
  for (auto _ : state) {
    // Four characters for each started group of three bytes, plus one for the terminating NUL that
    // EVP_EncodeBlock writes: 1,048,576 bytes need 349,526 groups, so 1,398,104 characters and the
    // NUL.
    std::string out((in.size() + 2) / 3 * 4 + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(in.data()),
                    static_cast<int>(in.size()));
    // Drops that NUL, leaving only the encoded text.
    out.pop_back();
    benchmark::DoNotOptimize(out);
  }
  SetBytes(state, kSize);
}

void Base64DecodeOurs(benchmark::State& state) {
  // Widened once, outside the timed loop, so the conversion isn't charged to the decoder.
  const std::wstring in(Base64Text().begin(), Base64Text().end());
  std::vector<unsigned char> out(util::Base64DecodedSize(in));
  for (auto _ : state) benchmark::DoNotOptimize(util::Base64Decode(in, out.data(), out.size()));
  SetBytes(state, in.size());
}

void Base64DecodeOpenSsl(benchmark::State& state) {
  const std::string& in = Base64Text();
  // EVP_DecodeBlock writes three bytes for every four characters and counts padding as zero bytes,
  // so the buffer has room for 1,048,578 bytes, two more than the original text.
  std::vector<unsigned char> out(in.size() / 4 * 3);
  for (auto _ : state)
    benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                                             static_cast<int>(in.size())));
  // The rate is based on the encoded length, as in Base64DecodeOurs, not on the decoded size.
  SetBytes(state, in.size());
}

void ToLowerOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(util::ToLower(WideText()));
  SetBytes(state, kSize);
}

void ToLowerReference(benchmark::State& state) {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  for (auto _ : state) {
    std::wstring out;
    out.reserve(WideText().size());
    for (wchar_t c : WideText()) out += static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), locale));
    benchmark::DoNotOptimize(out);
  }
  SetBytes(state, kSize);
  // Released only after the last towlower_l call that uses it.
  freelocale(locale);
}

BENCHMARK(PercentEncodeOurs);
BENCHMARK(PercentEncodeReference);
BENCHMARK(Base64EncodeOurs);
BENCHMARK(Base64EncodeOpenSsl);
BENCHMARK(Base64DecodeOurs);
BENCHMARK(Base64DecodeOpenSsl);
BENCHMARK(ToLowerOurs);
BENCHMARK(ToLowerReference);

}  // namespace

int main(int argc, char** argv) {
  // The texts are made before any timing.
  Utf8Text();
  WideText();
  Base64Text();
  // The final 2 in each row is the goal: ours may take at most twice the reference's time.
  return bench::Main(argc, argv,
                     {{"PercentEncode of 1 MiB", "PercentEncodeOurs", "PercentEncodeReference", 2},
                      {"Base64Encode of 1 MiB", "Base64EncodeOurs", "Base64EncodeOpenSsl", 2},
                      {"Base64Decode of 1 MiB", "Base64DecodeOurs", "Base64DecodeOpenSsl", 2},
                      {"ToLower of 1 MiB", "ToLowerOurs", "ToLowerReference", 2}});
}
