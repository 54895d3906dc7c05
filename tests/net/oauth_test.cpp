/*
 * Checks the OAuth1 and OAuth2 signers against headers and signatures worked out apart from them,
 * first alone and then within a transfer to a local test server. A fixed clock and fixed random
 * bytes make timestamp and nonce predictable, so an expected base string can be written out in
 * full and signed or verified here with OpenSSL. The signing tests set up a base signer, clone it,
 * let the clone compute a signature and only then read its header. Clock and random source are
 * shared by the whole process, so the fixture replaces them before each test and sets them again
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>

#include "net/download_agent.h"
#include "net/oauth.h"
#include "platform/platform.h"
#include "platform/random_bytes.h"
#include "servers/test_ca.h"
#include "servers/update_server.h"
#include "test_support.h"
#include "util/clock.h"

namespace {

// Bytes that MakeNonce turns into the nonce of the worked example, "kllo9940pd9333jh".
const unsigned char kExampleNonceBytes[16] = {149, 153, 153, 165, 251, 251, 231, 214,
                                              169, 120, 251, 227, 227, 227, 144, 136};
// Fills a buffer of any size by repeating the sixteen example bytes, so signers made separately
// arrive at the same nonce.
bool ExampleBytes(void* buffer, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) static_cast<unsigned char*>(buffer)[i] = kExampleNonceBytes[i % 16];
  return true;
}
// Reports failure and leaves the buffer untouched. Tests switch to it to show either that no new
// bytes are needed or that signing stops without them.
bool NoBytes(void*, std::size_t) { return false; }
// Seconds since 1970, the same number the expected headers carry as oauth_timestamp.
wxDateTime ExampleTime() { return wxDateTime(static_cast<time_t>(1191242096)); }

std::string Unpercent(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() + 1) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      // Two places are enough, since the loop's own step then moves past the last hex digit. In
      // "%2BT" i goes from 0 to 2, then to 3 at the T.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Base64Decode(const std::string& text) {
  // One output byte per input character is more than enough, since four characters decode to three
  // bytes.
  std::string out(text.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // EVP_DecodeBlock counts the zero bytes of the padding too.
  const size_t padding = text.size() >= 2 && text.compare(text.size() - 2, 2, "==") == 0 ? 2
                         : !text.empty() && text.back() == '='                           ? 1
                                                                                         : 0;
  // A negative count marks text that is not Base64 and gives an empty result. An HMAC-SHA1
  // signature has 28 characters with one "=", so 21 bytes are counted and 20 remain, the length of
  // the digest.
  out.resize(n < 0 ? 0 : static_cast<size_t>(n) - padding);
  return out;
}

// SetClock hands back the clock it replaces, and the destructor passes that one in again. A test
// may swap the random source midway, because the destructor sets it anew whatever was left there.
class OAuthTest : public ::testing::Test {
 protected:
  OAuthTest() {
    previousClock_ = util::SetClock(&ExampleTime);
    platform::SetRandomSource(&ExampleBytes);
  }
  ~OAuthTest() override {
    util::SetClock(previousClock_);
    platform::SetRandomSource(nullptr);
  }

  // The signer set up here ends with this function, so the returned clone has to work without it.
  // Callers hold it as net::OAuth and cast to OAuth1 to read the signature.
  static std::unique_ptr<net::OAuth> ExampleClone() {
    net::OAuth1 signer;
    signer.SetConsumerKey(L"dpf43f3p2l4k3l03");
    signer.SetConsumerSecret(L"kd24iq12o263ja94");
    signer.SetToken(L"nnpp935s01sl7vtp");
    signer.SetTokenSecret(L"pfsferu6ol9j7j98");
    signer.SetSignatureMethod("HMAC-SHA1");
    return signer.Clone();
  }

  util::ClockFunction previousClock_;
};

TEST_F(OAuthTest, WorkedHmacExampleGivesItsSignatureAndHeader) {
  const auto signer = ExampleClone();
  net::OAuth::ParamSet params{"size=original", "file=vacation.jpg"};
  // Method 1 signs as GET and 2 as POST, as the base strings further down show. The call empties
  // the parameter set, so a second call needs a new one.
  ASSERT_TRUE(signer->ComputeSignature(1, L"http://photos.example.net/photos", params));
  EXPECT_TRUE(params.empty());
  // GetSignature returns the percent-encoded form, with %2B for "+", which is also how the header
  // shows it.
  EXPECT_EQ(Unpercent(static_cast<net::OAuth1&>(*signer).GetSignature()), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
  EXPECT_EQ(signer->GetAuthorizationHeader(),
            "OAuth oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_nonce=\"kllo9940pd9333jh\", "
            "oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", oauth_signature_method=\"HMAC-SHA1\", "
            "oauth_timestamp=\"1191242096\", oauth_token=\"nnpp935s01sl7vtp\", oauth_version=\"1.0\"");

  // The same clone repeats its nonce and timestamp, and so its signature.
  net::OAuth::ParamSet again{"size=original", "file=vacation.jpg"};
  // With no random bytes to be had, the next call can succeed only by using the nonce kept from
  // the first one.
  platform::SetRandomSource(&NoBytes);
  ASSERT_TRUE(signer->ComputeSignature(1, L"http://photos.example.net/photos", again));
  EXPECT_EQ(Unpercent(static_cast<net::OAuth1&>(*signer).GetSignature()), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
}

TEST_F(OAuthTest, HeaderPairsFollowWhatIsSet) {
  // An empty token or callback leaves its pair out of the header, while the others stay in name
  // order. Values are percent-encoded, so the space in "t k" becomes %20.
  const struct {
    const char* name;
    std::string callback;
    std::wstring token;
    std::wstring key;
    std::string expected;
  } cases[] = {
      {"no token, no callback", "", L"", L"key",
       "OAuth oauth_consumer_key=\"key\", oauth_nonce=\"kllo9940pd9333jh\", oauth_signature=\"S\", "
       "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"1191242096\", oauth_version=\"1.0\""},
      {"callback and token", "http://cb/x y", L"t k", L"a b",
       "OAuth oauth_callback=\"http%3A%2F%2Fcb%2Fx%20y\", oauth_consumer_key=\"a%20b\", oauth_nonce=\"kllo9940pd9333jh\", "
       "oauth_signature=\"S\", oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"1191242096\", "
       "oauth_token=\"t%20k\", oauth_version=\"1.0\""},
  };
  for (const auto& c : cases) {
    net::OAuth1 base;
    base.SetConsumerKey(c.key);
    base.SetConsumerSecret(L"secret");
    base.SetToken(c.token);
    base.SetCallback(c.callback);
    base.SetSignatureMethod("HMAC-SHA1");
    EXPECT_EQ(base.GetCallback(), platform::FromUtf8(c.callback)) << c.name;
    EXPECT_EQ(base.HasToken(), !c.token.empty()) << c.name;
    EXPECT_TRUE(base.HasConsumer()) << c.name;
    auto signer = base.Clone();
    net::OAuth::ParamSet params;
    ASSERT_TRUE(signer->ComputeSignature(2, L"https://h/p", params));
    std::string header = signer->GetAuthorizationHeader();
    const std::string signature = static_cast<net::OAuth1&>(*signer).GetSignature();
    // Searching for an empty string would succeed at position 0 and put the S in front of the
    // header, so that is ruled out first.
    ASSERT_FALSE(signature.empty());
    const size_t at = header.find(signature);
    ASSERT_NE(at, std::string::npos) << c.name;
    // Swaps the signature for the S of the table, so these cases check the pairs and their
    // encoding, not the signature's value.
    header = header.substr(0, at) + "S" + header.substr(at + signature.size());
    EXPECT_EQ(header, c.expected) << c.name;
  }
}

// Computes the raw digest with OpenSSL directly, as a result independent of the signer. The length
// is passed to the string because a digest may contain zero bytes.
std::string Hmac(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The stored key is already encoded when it enters the base string and is encoded there once more:
// "a b" becomes "a%20b" and then "a%2520b".
TEST_F(OAuthTest, BaseStringEncodesStoredKeyAgainAndOrdersByBytes) {
  net::OAuth1 base;
  base.SetConsumerKey(L"a b");
  base.SetConsumerSecret(L"cs");  // no token secret: the key ends in "&"
  base.SetSignatureMethod("HMAC-SHA1");
  auto signer = base.Clone();
  // Whole "name=value" strings are ordered: "-" (0x2D) comes before "=" (0x3D), so "a-b=2"
  // precedes "a=1". Ordering by name alone would turn them round.
  net::OAuth::ParamSet params{"a=1", "a-b=2"};
  ASSERT_TRUE(signer->ComputeSignature(2, L"https://h/p", params));
  const std::string expectedBase =
      "POST&https%3A%2F%2Fh%2Fp&a-b%3D2%26a%3D1%26oauth_consumer_key%3Da%2520b%26oauth_nonce%3Dkllo9940pd9333jh"
      "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26oauth_version%3D1.0";
  EXPECT_EQ(Base64Decode(Unpercent(static_cast<net::OAuth1&>(*signer).GetSignature())), Hmac("cs&", expectedBase));
}

TEST_F(OAuthTest, RsaSignatureVerifiesWithThePublicKey) {
  const auto keys = testsupport::MakeRsaKeyPair();
  net::OAuth1 base;
  base.SetConsumerKey(L"ck");
  base.SetConsumerSecret(L"unused");
  base.SetPrivateKey(keys.privateKey);
  base.SetSignatureMethod("RSA-SHA1");
  auto signer = base.Clone();
  net::OAuth::ParamSet params{"q=1"};
  ASSERT_TRUE(signer->ComputeSignature(1, L"https://h/p", params));
  const std::string expectedBase =
      "GET&https%3A%2F%2Fh%2Fp&oauth_consumer_key%3Dck%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3D"
      "RSA-SHA1%26oauth_timestamp%3D1191242096%26oauth_version%3D1.0%26q%3D1";
  const std::string signature = Base64Decode(Unpercent(static_cast<net::OAuth1&>(*signer).GetSignature()));
  // An RSA signature is as long as the modulus, so 256 bytes mean a 2048-bit key.
  ASSERT_EQ(signature.size(), 256u);

  // The BIO reads straight from the string's memory, so keys has to outlive it. Despite its name,
  // the certificate field holds a bare public key in PEM form, which is what PEM_read_bio_PUBKEY
  // accepts.
  BIO* bio = BIO_new_mem_buf(keys.certificate.data(), static_cast<int>(keys.certificate.size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key), 1);
  // Only 1 means a match. Other failures can return a negative value, which would count as true in
  // a plain condition.
  EXPECT_EQ(EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                             reinterpret_cast<const unsigned char*>(expectedBase.data()), expectedBase.size()),
            1);
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  BIO_free(bio);

  // A key that cannot sign leaves the signature empty.
  base.SetPrivateKey("not a key");
  auto broken = base.Clone();
  net::OAuth::ParamSet none;
  broken->ComputeSignature(1, L"https://h/p", none);
  EXPECT_EQ(static_cast<net::OAuth1&>(*broken).GetSignature(), "");
}

// OAuth2 needs no ComputeSignature call before its header. A token wins over Basic authentication
// even when that is switched on. Without a token, the header stays empty if the switch is off or
// the secret is missing; otherwise "user:pass" is sent in Base64.
TEST_F(OAuthTest, OtherHeaderForms) {
  const struct {
    std::wstring token;
    bool basic;
    std::wstring key;
    std::wstring secret;
    std::string expected;
  } cases[] = {
      {L"tok en", true, L"k", L"s", "Bearer tok%20en"},
      {L"", true, L"user", L"pass", "Basic dXNlcjpwYXNz"},
      {L"", false, L"user", L"pass", ""},
      {L"", true, L"user", L"", ""},
  };
  for (const auto& c : cases) {
    net::OAuth2 base;
    base.SetToken(c.token);
    base.SetBasicAuthentication(c.basic);
    base.SetConsumerKey(c.key);
    base.SetConsumerSecret(c.secret);
    EXPECT_EQ(base.Clone()->GetAuthorizationHeader(), c.expected);
  }
}

class SignedTransfer : public OAuthTest {
 protected:
  // cwd_ is read in the initialiser, before the body changes directory. The working directory and
  // the CA bundle in it are in place before GlobalInit runs.
  SignedTransfer() : cwd_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    server_.WriteCaBundle(dir_.path() / "ca-bundle.crt");
    net::GlobalInit(L"Vostrel Update", L"1", 1);
  }
  // This body runs before the members are destroyed, so the process has left the temporary
  // directory by the time dir_ goes.
  ~SignedTransfer() override {
    net::GlobalCleanup();
    std::filesystem::current_path(cwd_);
  }
  // libcurl takes a proxy from either spelling, and one set on the machine would draw requests
  // away from the local server.
  testsupport::ScopedEnv noProxy_{"https_proxy", nullptr};
  testsupport::ScopedEnv noProxyUpper_{"HTTPS_PROXY", nullptr};
  testsupport::TempDir dir_;
  std::filesystem::path cwd_;
  testsupport::UpdateServer server_;
};

TEST_F(SignedTransfer, AuthorizationHeaderSignsPathQueryAndPostParameters) {
  server_.SetRoute("/api/ledger", testsupport::Reply::Ok("ok"));
  auto signer = ExampleClone();
  // The ":app" part is filled from the Path parameter, so "ledger" is signed as part of the URL
  // and not listed among the parameters.
  net::DownloadAgentCurl agent(platform::FromUtf8(server_.BaseUrl() + "/api/:app"));
  agent.SetMethod(net::HttpMethod::Get);
  agent.AddParam("app", "ledger", net::ParamKind::Path);
  agent.AddParam("q", "a b", net::ParamKind::Query);
  ASSERT_TRUE(agent.PerformSigned(*signer)) << platform::ToUtf8(agent.GetErrorText());

  const auto request = server_.Requests().back();
  EXPECT_EQ(request.target, "/api/ledger?q=a%20b");
  const std::string header = request.Header("Authorization");
  EXPECT_EQ(header, signer->GetAuthorizationHeader());
  const std::string url = server_.BaseUrl() + "/api/ledger";
  std::string encodedUrl;
  for (char ch : url) {
    if (ch == ':') encodedUrl += "%3A";
    else if (ch == '/') encodedUrl += "%2F";
    else encodedUrl += ch;
  }
  // The URL is signed without its query, and q joins the ordered parameters after the oauth_ ones.
  // Its value travels as a%20b and therefore appears here as a%2520b.
  const std::string expectedBase = "GET&" + encodedUrl +
                                   "&oauth_consumer_key%3Ddpf43f3p2l4k3l03%26oauth_nonce%3Dkllo9940pd9333jh"
                                   "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096"
                                   "%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26q%3Da%2520b";
  EXPECT_EQ(Base64Decode(Unpercent(static_cast<net::OAuth1&>(*signer).GetSignature())),
            Hmac("kd24iq12o263ja94&pfsferu6ol9j7j98", expectedBase));
}

TEST_F(SignedTransfer, NoRandomBytesMeansNoRequest) {
  // Set before the first signing, so the clone has no earlier nonce to fall back on. The server
  // has a good reply ready, which leaves signing as the step that must stop the transfer before a
  // request goes out.
  platform::SetRandomSource(&NoBytes);
  server_.SetCheckReply(testsupport::Reply::Ok("<update/>"));
  auto signer = ExampleClone();
  net::DownloadAgentCurl agent(server_.WideUrl());
  agent.SetPostBody(L"action=check");
  EXPECT_FALSE(agent.PerformSigned(*signer));
  EXPECT_NE(agent.GetErrorText(), L"");
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(static_cast<net::OAuth1&>(*signer).GetSignature(), "");
}

}  // namespace
