// OAuth 1.0 request signing (HMAC-SHA1 or RSA-SHA1) and the Authorization header it gives.
#pragma once

#include <memory>
#include <set>
#include <string>

namespace net {

class OAuth {
 public:
  // Percent-encoded name "=" percent-encoded value, in byte order; equal texts once.
  using ParamSet = std::set<std::string>;

  OAuth() = default;
  virtual ~OAuth() = default;

  // A new signer of the same kind and credentials, for one request.
  virtual std::unique_ptr<OAuth> Clone() const = 0;
  // Signs a request (method code as HttpMethod, URL, its parameters) and keeps the signature;
  // the set is emptied. False when nothing could be signed.
  virtual bool ComputeSignature(int method, const std::wstring& url, ParamSet& params) = 0;
  // The value of the request's Authorization header; empty when there is none.
  virtual std::string GetAuthorizationHeader() const = 0;

  virtual void SetCallback(const std::string& callback);
  virtual void SetConsumerKey(const std::wstring& key);
  virtual void SetConsumerSecret(const std::wstring& secret);
  virtual void SetToken(const std::wstring& token);
  virtual std::wstring GetCallback() const;
  virtual bool HasToken() const { return !token_.empty(); }
  virtual bool HasConsumer() const { return !consumerKey_.empty() && !consumerSecret_.empty(); }

 protected:
  OAuth(const OAuth&) = default;
  OAuth& operator=(const OAuth&) = default;

  std::string consumerKey_;     // percent-encoded
  std::string token_;           // percent-encoded
  std::string callback_;        // percent-encoded
  std::string consumerSecret_;  // as given
};

class OAuth1 : public OAuth {
 public:
  OAuth1() = default;

  // The clone's timestamp is the current time; its nonce is made by its first signature.
  std::unique_ptr<OAuth> Clone() const override;
  // False only when no random nonce can be made; a key that cannot sign leaves the
  // signature empty.
  bool ComputeSignature(int method, const std::wstring& url, ParamSet& params) override;
  std::string GetAuthorizationHeader() const override;

  void SetTokenSecret(const std::wstring& secret);
  // A PEM private key selects RSA-SHA1; without one HMAC-SHA1 is used.
  void SetPrivateKey(const std::string& pem) { privateKey_ = pem; }
  // The text sent as oauth_signature_method; it does not choose the algorithm.
  void SetSignatureMethod(const std::string& method) { signatureMethod_ = method; }
  // The last signature, percent-encoded.
  const std::string& GetSignature() const { return signature_; }

 private:
  OAuth1(const OAuth1&) = default;

  std::string tokenSecret_;
  std::string privateKey_;
  std::string nonce_;
  std::string timestamp_;
  std::string signatureMethod_;
  std::string signature_;
};

// The other header form of the library: a bearer token, or basic authentication with the
// consumer key and secret as user name and password.
class OAuth2 : public OAuth {
 public:
  OAuth2() = default;

  std::unique_ptr<OAuth> Clone() const override;
  // Nothing to sign: the set is emptied.
  bool ComputeSignature(int method, const std::wstring& url, ParamSet& params) override;
  std::string GetAuthorizationHeader() const override;

  void SetBasicAuthentication(bool on) { basic_ = on; }

 private:
  OAuth2(const OAuth2&) = default;

  bool basic_ = false;
};

}  // namespace net
