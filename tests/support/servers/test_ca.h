// Throw-away certificates made at run time: a CA, server certificates it signs, RSA keys.
#pragma once

#include <string>

#include <openssl/types.h>

namespace testsupport {

struct PemPair {
  std::string certificate;  // or the public key, for MakeRsaKeyPair
  std::string privateKey;
};

// A self-signed certificate authority with a fresh key, valid from an hour ago for two days.
class TestCa {
 public:
  explicit TestCa(const std::string& commonName = "Vostrel Test CA");
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  std::string CertificatePem() const;
  // A new key and a server certificate for 127.0.0.1 and localhost, signed by this CA.
  PemPair IssueServerCertificate() const;

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
};

// A new RSA key: the public key as PEM in `certificate`, the private key (PKCS#8 PEM) in `privateKey`.
PemPair MakeRsaKeyPair(int bits = 2048);

}  // namespace testsupport
