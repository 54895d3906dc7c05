#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "net/crypto.h"
#include "platform/random_bytes.h"
#include "servers/test_ca.h"
#include "test_support.h"

namespace {

std::string Md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(VerifyFileMd5, DigestTextCases) {
  testsupport::TempDir dir;
  const std::string content = "The quick brown fox jumps over the lazy dog";
  const auto file = dir.Write("a.zip", content);
  const std::string right = Md5Hex(content);
  ASSERT_EQ(right, "9e107d9d372bb6826bd81d3542a419d6");
  std::string mixed = right;
  for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = static_cast<char>(std::toupper(mixed[i]));
  std::string wrong = right;
  wrong[31] = wrong[31] == '0' ? '1' : '0';

  const struct {
    const char* name;
    std::string expected;
    bool verifies;
  } cases[] = {
      {"lower case", right, true},
      {"upper case", Upper(right), true},
      {"mixed case", mixed, true},
      {"last digit wrong", wrong, false},
      {"31 characters", right.substr(0, 31), false},
      {"33 characters", right + "0", false},
      {"blank inside", right.substr(0, 16) + " " + right.substr(17), false},
      {"empty text", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(net::VerifyFileMd5(file.wstring(), Wide(c.expected)), c.verifies) << c.name;
}

TEST(VerifyFileMd5, NonHexPairNeverMatchesAZeroByte) {
  // Find content whose digest has a zero byte: "zz" there must still fail.
  std::string content;
  size_t zeroAt = 0;
  for (int i = 0;; ++i) {
    content = "content " + std::to_string(i);
    const std::string hex = Md5Hex(content);
    for (zeroAt = 0; zeroAt < 32 && hex.compare(zeroAt, 2, "00") != 0; zeroAt += 2) {
    }
    if (zeroAt < 32) break;
  }
  testsupport::TempDir dir;
  const auto file = dir.Write("z.zip", content);
  const std::string right = Md5Hex(content);
  std::string malformed = right;
  malformed.replace(zeroAt, 2, "zz");
  EXPECT_TRUE(net::VerifyFileMd5(file.wstring(), Wide(right)));
  EXPECT_FALSE(net::VerifyFileMd5(file.wstring(), Wide(malformed)));
}

TEST(VerifyFileMd5, EmptyMissingAndUnreadableFilesFail) {
  testsupport::TempDir dir;
  const auto empty = dir.Write("empty.zip", "");
  EXPECT_FALSE(net::VerifyFileMd5(empty.wstring(), Wide(Md5Hex(""))));
  EXPECT_FALSE(net::VerifyFileMd5((dir.path() / "missing.zip").wstring(), Wide(Md5Hex(""))));
  EXPECT_FALSE(net::VerifyFileMd5(dir.wpath(), Wide(Md5Hex(""))));
}

TEST(VerifyFileMd5, ReadsBeyondOneBlock) {
  testsupport::TempDir dir;
  std::string content(600 * 1024 + 7, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + i / 1000);
  const auto file = dir.Write("big.zip", content);
  EXPECT_TRUE(net::VerifyFileMd5(file.wstring(), Wide(Md5Hex(content))));
  EXPECT_FALSE(net::VerifyFileMd5(file.wstring(), Wide(Md5Hex(content.substr(0, 256 * 1024)))));
}

// Fixed byte sequences for the random source.
unsigned char g_bytes[16];
bool FixedBytes(void* buffer, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) static_cast<unsigned char*>(buffer)[i] = g_bytes[i % 16];
  return true;
}
bool NoBytes(void*, std::size_t) { return false; }

class RandomSourceTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetRandomSource(nullptr); }
};

TEST_F(RandomSourceTest, NonceMapsEachByteToALetterOrDigit) {
  const struct {
    unsigned char byte;
    char expected;
  } cases[] = {{0, 'A'}, {4, 'A'}, {5, 'B'}, {106, 'Z'}, {107, 'a'}, {213, 'z'}, {214, '0'}, {254, '9'}, {255, '0'}};
  for (const auto& c : cases) {
    std::memset(g_bytes, c.byte, sizeof g_bytes);
    platform::SetRandomSource(&FixedBytes);
    EXPECT_EQ(net::MakeNonce(), std::string(16, c.expected)) << int(c.byte);
  }
}

TEST_F(RandomSourceTest, KernelNonceIsSixteenLettersOrDigits) {
  for (int i = 0; i < 50; ++i) {
    const std::string nonce = net::MakeNonce();
    ASSERT_EQ(nonce.size(), 16u);
    for (char ch : nonce) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << nonce;
  }
  EXPECT_NE(net::MakeNonce(), net::MakeNonce());
  EXPECT_EQ(net::GetRandomBytes().size(), 16u);
}

TEST_F(RandomSourceTest, NoRandomBytesGivesNoNonce) {
  platform::SetRandomSource(&NoBytes);
  EXPECT_EQ(net::GetRandomBytes(), "");
  EXPECT_EQ(net::MakeNonce(), "");
}

bool Verify(const std::string& publicPem, const std::string& data, const std::string& signature) {
  BIO* bio = BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = key && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1 &&
                  EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                   reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  BIO_free(bio);
  return ok;
}

TEST(SignRsa, SignatureVerifiesWithThePublicKey) {
  const auto keys = testsupport::MakeRsaKeyPair();
  const std::string data = "GET&http%3A%2F%2Fexample&a%3D1";
  const std::string signature = net::SignRsa(keys.privateKey, data, EVP_sha1());
  ASSERT_EQ(signature.size(), 256u);
  EXPECT_TRUE(Verify(keys.certificate, data, signature));
  EXPECT_FALSE(Verify(keys.certificate, data + "x", signature));
}

TEST(SignRsa, UnusableKeyGivesEmptySignature) {
  EXPECT_EQ(net::SignRsa("", "data", EVP_sha1()), "");
  EXPECT_EQ(net::SignRsa("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", "data", EVP_sha1()), "");
  EXPECT_EQ(net::SignRsa(testsupport::MakeRsaKeyPair(1024).certificate, "data", EVP_sha1()), "");  // a public key
}

}  // namespace
