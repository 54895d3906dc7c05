// The MD5 check of a 1 GiB file against the openssl command on the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "bench_main.h"
#include "net/crypto.h"
#include "test_support.h"

namespace {

// Writes a 1 GiB file once, hashing the same blocks with OpenSSL as they go out, then times
// net::VerifyFileMd5 against a shell running the openssl command on that file. main fills the
// shared optional before the run and empties it afterwards, so both benchmarks read one file and
// neither pays for making it.
constexpr size_t kSize = 1u << 30;

struct Setup {
  // Declared before file, because members are initialised in this order and file's path is built
  // from it.
  testsupport::TempDir dir;
  std::filesystem::path file;
  std::wstring digest;

  Setup() : file(dir.path() / "big.zip") {
    std::vector<char> block(1 << 20);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::ofstream out(file, std::ios::binary);
    for (size_t written = 0; written < kSize; written += block.size()) {
      // written is a multiple of 1 MiB, so without the division by 977 each block would hold the
      // same bytes. With it, block 0 starts at 0 and block 1 at 1073, which the cast cuts to 49.
      for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((written + i) * 13 + written / 977);
      out.write(block.data(), block.size());
      EVP_DigestUpdate(ctx, block.data(), block.size());
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, md, &n);
    EVP_MD_CTX_free(ctx);
    static const wchar_t* hex = L"0123456789abcdef";
    for (unsigned int i = 0; i < n; ++i) {
      // High half first, so the byte 0x3a gives "3a".
      digest += hex[md[i] >> 4];
      digest += hex[md[i] & 15];
    }
  }
};

// Made before the timing starts and removed, with its file, when the run ends.
std::optional<Setup>& TheSetup() {
  static std::optional<Setup> setup;
  return setup;
}
// Valid only between emplace and reset in main, since dereferencing an empty optional is
// undefined.
Setup& S() { return *TheSetup(); }

void BM_VerifyFileMd5(benchmark::State& state) {
  for (auto _ : state)
    if (!net::VerifyFileMd5(S().file.wstring(), S().digest)) state.SkipWithError("digest mismatch");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_OpensslMd5Command(benchmark::State& state) {
  const std::string command = "openssl md5 '" + S().file.string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("openssl failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

BENCHMARK(BM_VerifyFileMd5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_OpensslMd5Command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  TheSetup().emplace();
  // The goal 1 / 0.95 is about 1.053, so ours may take some 5% longer than the command.
  const int code = bench::Main(argc, argv, {{"MD5 of a 1 GiB file", "BM_VerifyFileMd5", "BM_OpensslMd5Command", 1 / 0.95}});
  TheSetup().reset();
  return code;
}
