// The TLS stand-in's certificates.
#include "stub_source_stand_ins/test_certificates.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/child_process.hpp"

namespace orvane::stand_ins {

namespace fs = std::filesystem;

namespace {

// Makes keys and certificates by running the openssl program in one folder, so the bare file names
// in the arguments resolve there. make_test_certificates() first creates the authority and the
// server key, then has sign_server_certificate() issue two certificates from them, and last signs
// one with the server key itself. A program that cannot start and one that exits with failure both
// end in an exception, the latter carrying its error output, so later steps can rely on the files
// of earlier ones.
void run_openssl(const fs::path& folder, const std::vector<std::string>& args) {
  platform::ChildCommand command;
  command.program = "openssl";
  command.args = args;
  command.cwd = folder;
  command.output = platform::ChildOutput::Capture;
  platform::Result<platform::ChildOutcome> run = platform::run_child(command);
  if (!run.ok()) throw std::runtime_error("openssl could not start: " + run.failure().message);
  if (!run.value().succeeded()) throw std::runtime_error("openssl " + args.front() + " failed: " + run.value().err);
}

// A certificate for the server key with `san`, signed by the test authority.
void sign_server_certificate(const fs::path& folder, const std::string& name, const std::string& san) {
  // The temporary stream closes at the end of this statement, so the file is complete before
  // openssl reads it. The host name goes in here because the signing step takes its extensions
  // from this file, not from the request.
  std::ofstream(folder / (name + ".ext")) << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\n";
  run_openssl(folder, {"req", "-new", "-key", "server.key", "-subj", "/CN=" + name, "-out", name + ".csr"});
  // The serial file is created on the first signing if it is missing, so the second certificate
  // needs no separate setup.
  run_openssl(folder, {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                       "-days", "2", "-sha256", "-extfile", name + ".ext", "-out", name + ".pem"});
}

}  // namespace

TestCertificates make_test_certificates(const fs::path& folder) {
  fs::create_directories(folder);
  // Must run first, as both signings read ca.pem and ca.key. The certificates last two days, so
  // they are meant to be made afresh rather than kept.
  run_openssl(folder, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
                       "2", "-subj", "/CN=orvane test authority", "-addext", "basicConstraints=critical,CA:TRUE",
                       "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  run_openssl(folder, {"genrsa", "-out", "server.key", "2048"});
  sign_server_certificate(folder, "loopback", "IP:127.0.0.1");
  sign_server_certificate(folder, "other-host", "DNS:other.example");
  run_openssl(folder, {"req", "-x509", "-key", "server.key", "-out", "self-signed.pem", "-days", "2", "-subj",
                       "/CN=self signed", "-addext", "subjectAltName=IP:127.0.0.1"});
  TestCertificates made;
  made.folder = folder;
  // Only the authority is loaded as text; the other members are paths into folder, which has to
  // outlive their use.
  std::ifstream in(folder / "ca.pem");
  std::stringstream text;
  text << in.rdbuf();
  made.authority_pem = text.str();
  made.server_certificate = folder / "loopback.pem";
  made.other_host_certificate = folder / "other-host.pem";
  made.self_signed_certificate = folder / "self-signed.pem";
  made.server_key = folder / "server.key";
  return made;
}

}  // namespace orvane::stand_ins
