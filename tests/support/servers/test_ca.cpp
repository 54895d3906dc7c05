/*
 * Builds X.509 certificates and keys in memory with OpenSSL and hands them out as PEM text. A
 * shared helper fills in the version, serial, validity, key and subject; the CA constructor and
 * IssueServerCertificate then add issuer and extensions, and sign last, because the signature
 * covers all the rest. The CA's key and certificate live as long as the object and sign each
 * server certificate it issues.
 */
#include "servers/test_ca.h"

#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

EVP_PKEY* NewEcKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Check(key != nullptr, "key generation");
  return key;
}

// Value uses the text syntax of OpenSSL's configuration files. The context names both certificates
// because "hash" is computed from the subject's public key and "keyid" is copied from the issuer,
// so both must be set beforehand. X509_add_ext stores a copy, hence the free.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName) {
  X509* cert = X509_new();
  Check(cert != nullptr, "certificate");
  // The field counts from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(cert, 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit keeps the serial positive within 16 bytes: a first byte of 0xFF becomes
  // 0x7F.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  // The start lies an hour back, so a clock that runs slightly behind still finds the certificate
  // valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 24 * 3600);
  X509_set_pubkey(cert, subjectKey);
  // The name belongs to the certificate: it is edited in place and not freed here.
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vostrel Tests"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  return cert;
}

std::string ToPem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The data points into the BIO's own buffer and has no terminator, so it is copied by length
  // before the BIO is freed.
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(n));
  BIO_free(bio);
  return pem;
}

std::string PrivatePem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // Without a cipher the key is written unencrypted, so it can be loaded without a password.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(n));
  BIO_free(bio);
  return pem;
}

std::string PublicPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, key);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(n));
  BIO_free(bio);
  return pem;
}

}  // namespace

TestCa::TestCa(const std::string& commonName) {
  key_ = NewEcKey();
  cert_ = NewCertificate(key_, commonName);
  // Issuer and subject are the same name, as a self-signed certificate needs.
  X509_set_issuer_name(cert_, X509_get_subject_name(cert_));
  AddExtension(cert_, cert_, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert_, cert_, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(cert_, cert_, NID_subject_key_identifier, "hash");
  Check(X509_sign(cert_, key_, EVP_sha256()) > 0, "signing the CA");
}

TestCa::~TestCa() {
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

std::string TestCa::CertificatePem() const { return ToPem(cert_); }

PemPair TestCa::IssueServerCertificate() const {
  EVP_PKEY* key = NewEcKey();
  X509* cert = NewCertificate(key, "127.0.0.1");
  X509_set_issuer_name(cert, X509_get_subject_name(cert_));
  AddExtension(cert, cert_, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert, cert_, NID_key_usage, "critical,digitalSignature,keyEncipherment");
  AddExtension(cert, cert_, NID_ext_key_usage, "serverAuth");
  // Clients compare the host with these entries; an address is matched against the IP entry, not
  // the DNS one.
  AddExtension(cert, cert_, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  AddExtension(cert, cert_, NID_subject_key_identifier, "hash");
  // This fails unless the issuer has a subject key identifier, which the CA's constructor adds.
  AddExtension(cert, cert_, NID_authority_key_identifier, "keyid:always");
  Check(X509_sign(cert, key_, EVP_sha256()) > 0, "signing the server certificate");
  PemPair pair{ToPem(cert), PrivatePem(key)};
  X509_free(cert);
  EVP_PKEY_free(key);
  return pair;
}

// A size that OpenSSL refuses yields a null key and so an exception.
PemPair MakeRsaKeyPair(int bits) {
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned int>(bits));
  Check(key != nullptr, "RSA key generation");
  PemPair pair{PublicPem(key), PrivatePem(key)};
  EVP_PKEY_free(key);
  return pair;
}

}  // namespace testsupport
