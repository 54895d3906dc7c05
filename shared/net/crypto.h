// File digests, random nonces and RSA signatures on OpenSSL.
#pragma once

#include <string>

#include <openssl/types.h>

namespace net {

// Whether the file's MD5 digest equals the expected text: exactly 32 hexadecimal
// characters, in either case. An empty or missing file never verifies, nor does anything but a
// regular file reached without a link (read without blocking).
bool VerifyFileMd5(const std::wstring& path, const std::wstring& expected);

// 16 random bytes; empty when the random source is unavailable.
std::string GetRandomBytes();

// 16 letters and digits made from 16 random bytes; empty when no random bytes can be had.
std::string MakeNonce();

// The signature of the data with a PEM private key and the given digest; empty on any failure.
std::string SignRsa(const std::string& privateKeyPem, const std::string& data, const EVP_MD* digest);

}  // namespace net
