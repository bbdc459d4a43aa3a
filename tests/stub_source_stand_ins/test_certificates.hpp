// Certificates for the TLS stand-in, made by the `openssl` program at test time: a
// test authority and a server certificate it signed for IP 127.0.0.1, one for
// another host, and a self-signed one.
#pragma once

#include <filesystem>
#include <string>

namespace orvane::stand_ins {

struct TestCertificates {
  std::filesystem::path folder;
  std::string authority_pem;  // the text a client trusts
  std::filesystem::path server_certificate;  // signed by the authority, SAN IP:127.0.0.1
  std::filesystem::path other_host_certificate;  // signed by the authority, SAN DNS:other.example only
  std::filesystem::path self_signed_certificate;  // SAN IP:127.0.0.1, signed by no authority
  std::filesystem::path server_key;  // the key of all three
};

// Writes them into `folder` (made when missing); throws when openssl fails.
TestCertificates make_test_certificates(const std::filesystem::path& folder);

}  // namespace orvane::stand_ins
