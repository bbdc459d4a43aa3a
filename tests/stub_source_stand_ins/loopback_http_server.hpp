// A small HTTP/1.1 server (or HTTPS, with a certificate) on 127.0.0.1 for tests and benchmarks: routes answer with
// scripted replies (chunked, gzip, stalls, early closes, redirect chains) and every
// request is recorded. Each connection and each request loop is bounded in count
// and time, and everything stops with the server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::stand_ins {

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Sent in chunks of this many bytes with Transfer-Encoding: chunked (0: Content-Length).
  std::size_t chunk_bytes = 0;
  // The body is sent gzip-compressed with Content-Encoding: gzip.
  bool gzip = false;
  // Sends the head (and `stall_at` body bytes), then sends nothing for `stall_for`.
  std::optional<std::size_t> stall_at;
  std::chrono::milliseconds stall_for{0};
  // Closes the connection after this many body bytes, the full length announced.
  std::optional<std::size_t> close_at;
};

struct RecordedRequest {
  std::string method;
  // The request target: path and query.
  std::string target;
  // Names in lower case, in the order sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header of that (lower-case) name, or nothing.
  std::optional<std::string> header(std::string_view name) const;
};

// The certificate chain and key files a TLS server presents.
struct LoopbackTls {
  std::string certificate_file;
  std::string key_file;
};

class LoopbackHttpServer {
 public:
  // Listens on 127.0.0.1 at a port of the system's choosing, speaking TLS when given
  // `tls`; throws when it cannot.
  explicit LoopbackHttpServer(std::optional<LoopbackTls> tls = std::nullopt);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://" with TLS).
  std::string origin() const;
  std::string url(std::string_view target) const { return origin() + std::string(target); }

  // The replies of a target (path and query, or a path alone for any query): the
  // n-th request gets the n-th reply, the last one repeating. Unknown targets get 404.
  void route(std::string target, std::vector<HttpReply> replies);
  void route(std::string target, HttpReply reply) {
    std::vector<HttpReply> one;  // not an initializer list, which would copy a large body
    one.push_back(std::move(reply));
    route(std::move(target), std::move(one));
  }
  // A reply made from each request of `target` (path and query, or a path alone), in
  // place of scripted replies: for answers that depend on what was asked.
  using Responder = std::function<HttpReply(const RecordedRequest&)>;
  void respond(std::string target, Responder responder);
  // `path` redirects (302) through `hops` further paths "<path>/1" ... before `last` answers.
  void redirect_chain(const std::string& path, int hops, HttpReply last);

  std::vector<RecordedRequest> requests() const;
  std::size_t connections_accepted() const { return accepted_.load(); }
  void clear_requests();

 private:
  struct Route {
    // Shared, so a large body is held once however often it is served.
    std::vector<std::shared_ptr<const HttpReply>> replies;
    std::size_t served = 0;
  };
  void accept_loop();
  void serve_connection(int socket);
  std::shared_ptr<const HttpReply> reply_for(const RecordedRequest& request);

  int listener_ = -1;
  void* tls_context_ = nullptr;  // SSL_CTX when serving TLS
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> accepted_{0};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, std::shared_ptr<const Responder>> responders_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// `text` gzip-compressed (for replies and checks alike).
std::string gzip_text(std::string_view text);

}  // namespace orvane::stand_ins
