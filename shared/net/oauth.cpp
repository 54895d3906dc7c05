/*
 * Builds a request's Authorization header in two steps: ComputeSignature stores its result in the
 * signer, then GetAuthorizationHeader reads it. An OAuth 1.0 signer is cloned for each request,
 * because only Clone sets the timestamp and a nonce, once made, stays until the next clone. The
 * setters percent-encode key, token and callback once, so the signed text and the header carry the
 * same values. OAuth2 signs nothing and builds its header from the credentials alone.
 */
#include "net/oauth.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "net/crypto.h"
#include "platform/platform.h"
#include "util/c_number.h"
#include "util/clock.h"
#include "util/string_helpers.h"

namespace net {

namespace {

// The codes are those of HttpMethod; an unknown one gives an empty text, so the base string would
// start with "&".
std::string MethodText(int method) {
  switch (method) {
    case 1: return "GET";
    case 2: return "POST";
    case 3: return "HEAD";
    case 4: return "PUT";
    case 5: return "DELETE";
    default: return std::string();
  }
}

std::string Base64(const std::string& bytes) {
  if (bytes.empty()) return std::string();
  return util::Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

void OAuth::SetCallback(const std::string& callback) { callback_ = util::PercentEncode(callback); }
void OAuth::SetConsumerKey(const std::wstring& key) { consumerKey_ = util::PercentEncode(platform::ToUtf8(key)); }
void OAuth::SetConsumerSecret(const std::wstring& secret) { consumerSecret_ = platform::ToUtf8(secret); }
void OAuth::SetToken(const std::wstring& token) { token_ = util::PercentEncode(platform::ToUtf8(token)); }
std::wstring OAuth::GetCallback() const { return platform::FromUtf8(util::PercentDecode(callback_)); }

std::unique_ptr<OAuth> OAuth1::Clone() const {
  // The copy constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<OAuth1> copy(new OAuth1(*this));
  copy->nonce_.clear();
  copy->signature_.clear();
  copy->timestamp_ = platform::ToUtf8(util::CFormat(L"%lld", static_cast<long long>(util::Now().GetTicks())));
  return copy;
}

void OAuth1::SetTokenSecret(const std::wstring& secret) { tokenSecret_ = platform::ToUtf8(secret); }

bool OAuth1::ComputeSignature(int method, const std::wstring& url, ParamSet& params) {
  signature_.clear();
  if (nonce_.empty()) nonce_ = util::PercentEncode(MakeNonce());
  if (nonce_.empty()) {
    // No random bytes: a request with a made-up nonce must not be signed.
    params.clear();
    return false;
  }
  std::string base = MethodText(method) + "&" + util::PercentEncode(platform::ToUtf8(url)) + "&";
  // The set sorts these among the request's own parameters, so the order of the inserts does not
  // matter. An empty callback or token is left out here and in the header alike; the two must
  // agree.
  if (!callback_.empty()) params.insert("oauth_callback=" + callback_);
  params.insert("oauth_consumer_key=" + consumerKey_);
  params.insert("oauth_nonce=" + nonce_);
  params.insert("oauth_signature_method=" + signatureMethod_);
  params.insert("oauth_timestamp=" + timestamp_);
  if (!token_.empty()) params.insert("oauth_token=" + token_);
  params.insert("oauth_version=1.0");
  // Elements are already encoded, so this is a second encoding: "a=x%20y" becomes
  // "a%3Dx%2520y%26". The set is never empty here, so there is a final "%26" to cut.
  for (const auto& element : params) base += util::PercentEncode(element + "&");
  base.erase(base.size() - 3);  // the encoded final "&"

  std::string raw;
  if (!privateKey_.empty()) {
    raw = SignRsa(privateKey_, base, EVP_sha1());
  } else {
    // The "&" stays in the key even when the token secret is empty.
    const std::string key = consumerSecret_ + "&" + tokenSecret_;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
             base.size(), digest, &length))
      raw.assign(reinterpret_cast<const char*>(digest), length);
  }
  signature_ = util::PercentEncode(Base64(raw));
  params.clear();
  return true;
}

std::string OAuth1::GetAuthorizationHeader() const {
  std::string header = "OAuth ";
  auto pair = [&header](const char* name, const std::string& value) {
    header += name;
    header += "=\"" + value + "\", ";
  };
  if (!callback_.empty()) pair("oauth_callback", callback_);
  pair("oauth_consumer_key", consumerKey_);
  pair("oauth_nonce", nonce_);
  pair("oauth_signature", signature_);
  pair("oauth_signature_method", signatureMethod_);
  pair("oauth_timestamp", timestamp_);
  if (!token_.empty()) pair("oauth_token", token_);
  header += "oauth_version=\"1.0\"";
  return header;
}

std::unique_ptr<OAuth> OAuth2::Clone() const { return std::unique_ptr<OAuth>(new OAuth2(*this)); }

bool OAuth2::ComputeSignature(int, const std::wstring&, ParamSet& params) {
  params.clear();
  return true;
}

std::string OAuth2::GetAuthorizationHeader() const {
  // A token wins over basic authentication, even when that is switched on.
  if (!token_.empty()) return "Bearer " + token_;
  if (basic_ && !consumerKey_.empty() && !consumerSecret_.empty())
    return "Basic " + Base64(consumerKey_ + ":" + consumerSecret_);
  return std::string();
}

}  // namespace net
