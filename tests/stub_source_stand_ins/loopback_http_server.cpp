// The loopback HTTP server.
#include "stub_source_stand_ins/loopback_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cctype>
#include <stdexcept>

namespace orvane::stand_ins {

namespace {

// Checked before each further read while the end of the head is still missing, so the buffer can
// pass this by up to one read.
constexpr std::size_t LOOPBACK_MAX_HEAD_BYTES = 64 * 1024;
// 64 MiB, or 67,108,864 bytes. A larger announced length ends the connection without a reply.
constexpr std::size_t LOOPBACK_MAX_REQUEST_BODY_BYTES = std::size_t{64} << 20;
constexpr int LOOPBACK_MAX_REQUESTS_PER_CONNECTION = 1000;
// Counts each connection thread kept by the server, finished ones included, because they are
// joined and removed only in the destructor.
constexpr std::size_t LOOPBACK_MAX_CONNECTIONS = 512;
constexpr auto LOOPBACK_IDLE_LIMIT = std::chrono::seconds(10);
// Bounds how long a waiting loop can take to notice that the server is stopping.
constexpr int LOOPBACK_POLL_SLICE_MS = 50;

// The cast keeps bytes above 127 out of the negative range, where std::tolower is undefined.
std::string lower_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Clients go by the number, so a status without an entry, such as 400, is sent with the plain word
// "Status".
const char* status_reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Waits in short slices until `socket` is readable; false on stop or the idle limit.
bool wait_readable(int socket, const std::atomic<bool>& stopping) {
  // Set anew on each call, so the limit is for one silent wait and not for the whole connection.
  const auto deadline = std::chrono::steady_clock::now() + LOOPBACK_IDLE_LIMIT;
  while (!stopping.load()) {
    pollfd entry{socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, LOOPBACK_POLL_SLICE_MS);
    // A hang-up or a socket error also counts as ready; the read that follows then reports it.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
  return false;
}

// Loops because send may take only part of the bytes. False means a stop or an error, after which
// some bytes may already be out.
bool stub_source_send_all(int socket, std::string_view bytes, const std::atomic<bool>& stopping) {
  while (!bytes.empty()) {
    if (stopping.load()) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return. Pieces of at most 1 MiB let the stop
    // flag be checked between them.
    const ssize_t sent = ::send(socket, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// One connection's bytes, plain or through TLS.
struct LoopbackConnection {
  int socket;
  SSL* tls;
  const std::atomic<bool>* stopping;

  ssize_t read(char* buffer, std::size_t size) {
    // TLS may hold decrypted bytes that the socket no longer shows. Polling then could wait out
    // the idle limit for data that is already here.
    if (tls == nullptr || SSL_pending(tls) == 0) {
      if (!wait_readable(socket, *stopping)) return -1;
    }
    if (tls == nullptr) return ::recv(socket, buffer, size, 0);
    return SSL_read(tls, buffer, static_cast<int>(size));
  }
  bool send_all(std::string_view bytes) {
    if (tls == nullptr) return stub_source_send_all(socket, bytes, *stopping);
    while (!bytes.empty()) {
      if (stopping->load()) return false;
      // The cap also keeps the length within the int that SSL_write takes.
      const int sent = SSL_write(tls, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  void close() {
    if (tls != nullptr) {
      // The closing notice needs the socket, so it goes first. SSL_free does not close a
      // descriptor given through SSL_set_fd, so the socket is closed separately.
      SSL_shutdown(tls);
      SSL_free(tls);
      ERR_clear_error();
    }
    ::close(socket);
  }
};

// Sleeps in steps of 10 ms, so a long scripted stall does not hold up the destructor.
void pause_unless_stopped(std::chrono::milliseconds length, const std::atomic<bool>& stopping) {
  const auto deadline = std::chrono::steady_clock::now() + length;
  while (!stopping.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(LOOPBACK_POLL_SLICE_MS / 5));
  }
}

// Each chunk is its length in hexadecimal, a line break, the bytes and another line break. Ten
// bytes in chunks of 4 give lengths 4, 4 and 2, then the closing 0; an empty body gives the
// closing 0 alone. The chunk size must be above zero.
std::string chunked_body(std::string_view body, std::size_t chunk) {
  std::string out;
  char size_text[32];
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    const std::size_t length = std::min(chunk, body.size() - at);
    std::snprintf(size_text, sizeof size_text, "%zx\r\n", length);
    out += size_text;
    out.append(body.substr(at, length));
    out += "\r\n";
  }
  out += "0\r\n\r\n";
  return out;
}

}  // namespace

// Names are stored in lower case, so the name asked for has to be lower case too. Of a repeated
// header the first value is returned.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string gzip_text(std::string_view text) {
  z_stream stream{};
  // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its own
  // format.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip: deflateInit2 failed");
  }
  // Sized for the worst case, so a single deflate call with Z_FINISH can complete the stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&stream, Z_FINISH);
  // The length is read before deflateEnd, and the result is tested after it, so the stream is
  // released on the failing path too.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (done != Z_STREAM_END) throw std::runtime_error("gzip: deflate did not finish");
  return out;
}

LoopbackHttpServer::LoopbackHttpServer(std::optional<LoopbackTls> tls) {
  // SSL_write has no MSG_NOSIGNAL: a client that hangs up mid-reply would kill the test process
  // with SIGPIPE. The real binary ignores SIGPIPE at start-up the same way.
  std::signal(SIGPIPE, SIG_IGN);
  if (tls) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, tls->certificate_file.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, tls->key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
      // The destructor does not run when a constructor throws, so the context is released here.
      if (context != nullptr) SSL_CTX_free(context);
      throw std::runtime_error("loopback server: cannot load " + tls->certificate_file);
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    tls_context_ = context;
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("loopback server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname reads back below, so several
  // servers can run side by side.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 128) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listener and the TLS context at once.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_.store(true);
  // The acceptor ends first: after this no new connection thread can appear, and the listener is
  // no longer polled when it is closed.
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listener_);
  if (tls_context_ != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(tls_context_));
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The threads are moved out so that they are joined without the lock. They take the same mutex
    // to find and record replies, and joining under it would deadlock.
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
}

std::string LoopbackHttpServer::origin() const {
  return (tls_context_ != nullptr ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

void LoopbackHttpServer::route(std::string target, std::vector<HttpReply> replies) {
  std::lock_guard<std::mutex> lock(mutex_);
  Route route;
  // Shared ownership lets a connection finish sending a reply whose route is replaced meanwhile.
  for (HttpReply& reply : replies) route.replies.push_back(std::make_shared<const HttpReply>(std::move(reply)));
  // Replaces an earlier route for the target completely, its count of served replies included.
  routes_[std::move(target)] = std::move(route);
}

// A responder is looked up before the scripted routes, so it hides a route with the same target.
void LoopbackHttpServer::respond(std::string target, Responder responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  responders_[std::move(target)] = std::make_shared<const Responder>(std::move(responder));
}

// With path "/a" and 2 hops, "/a" leads to "/a/1", that to "/a/2", and "/a/2" gives the last
// reply. With 0 hops the path gives it directly.
void LoopbackHttpServer::redirect_chain(const std::string& path, int hops, HttpReply last) {
  for (int hop = 0; hop < hops; ++hop) {
    HttpReply redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", path + "/" + std::to_string(hop + 1)}};
    route(hop == 0 ? path : path + "/" + std::to_string(hop), redirect);
  }
  route(hops == 0 ? path : path + "/" + std::to_string(hops), std::move(last));
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Only the record is emptied; routes keep their place in their list of replies.
void LoopbackHttpServer::clear_requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

// Tries the full target first and then the path without its query, for responders and then for
// routes. Null means that nothing matched, which the caller turns into a 404.
std::shared_ptr<const HttpReply> LoopbackHttpServer::reply_for(const RecordedRequest& request) {
  const std::string& target = request.target;
  std::unique_lock<std::mutex> lock(mutex_);
  auto responder = responders_.find(target);
  if (responder == responders_.end()) responder = responders_.find(target.substr(0, target.find('?')));
  if (responder != responders_.end()) {
    // Made outside the lock: a responder may take long over a large reply.
    const std::shared_ptr<const Responder> make = responder->second;
    // The shared pointer taken above keeps the responder alive if it is replaced during the call.
    // Responders can therefore run at the same time and must guard their own state.
    lock.unlock();
    return std::make_shared<const HttpReply>((*make)(request));
  }
  auto found = routes_.find(target);
  if (found == routes_.end()) found = routes_.find(target.substr(0, target.find('?')));
  if (found == routes_.end() || found->second.replies.empty()) return nullptr;
  Route& route = found->second;
  // The last reply repeats once the list is used up: with two replies, requests get index 0, 1, 1
  // and so on.
  const std::size_t index = std::min(route.served, route.replies.size() - 1);
  ++route.served;
  return route.replies[index];
}

void LoopbackHttpServer::accept_loop() {
  while (!stopping_.load()) {
    pollfd entry{listener_, POLLIN, 0};
    // A timeout and an error both lead back to the stop check.
    if (::poll(&entry, 1, LOOPBACK_POLL_SLICE_MS) <= 0) continue;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    if (connections_.size() >= LOOPBACK_MAX_CONNECTIONS) {
      ::close(socket);
      continue;
    }
    // The head and the body go out in separate writes: without this each reply waits for a delayed ack.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Counts only connections that get a thread; one closed at the limit above is not included.
    accepted_.fetch_add(1);
    connections_.emplace_back([this, socket] { serve_connection(socket); });
  }
}

void LoopbackHttpServer::serve_connection(int socket) {
  SSL* tls = nullptr;
  if (tls_context_ != nullptr) {
    // A client that never finishes the handshake is dropped after the idle limit.
    timeval limit{static_cast<time_t>(LOOPBACK_IDLE_LIMIT.count()), 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    tls = SSL_new(static_cast<SSL_CTX*>(tls_context_));
    if (tls == nullptr || SSL_set_fd(tls, socket) != 1 || SSL_accept(tls) != 1) {
      if (tls != nullptr) SSL_free(tls);
      ERR_clear_error();
      ::close(socket);
      return;
    }
  }
  LoopbackConnection connection{socket, tls, &stopping_};
  // Keeps bytes read beyond the current request, so a client may send the next request before it
  // has the reply.
  std::string pending;
  char buffer[64 * 1024];
  const auto read_more = [&]() -> bool {
    const ssize_t got = connection.read(buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    return true;
  };
  for (int served = 0; served < LOOPBACK_MAX_REQUESTS_PER_CONNECTION; ++served) {
    std::size_t head_end;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
      // The connection ends without a reply when the head grows too long, the client closes or
      // falls silent, or the server stops.
      if (pending.size() > LOOPBACK_MAX_HEAD_BYTES || !read_more()) {
        connection.close();
        return;
      }
    }
    RecordedRequest request;
    const std::string head = pending.substr(0, head_end);
    pending.erase(0, head_end + 4);
    std::size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    const std::size_t first_space = request_line.find(' ');
    const std::size_t second_space = request_line.find(' ', first_space + 1);
    request.method = request_line.substr(0, first_space);
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from index 4.
    request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
    std::size_t content_length = 0;
    while (line_end != std::string::npos) {
      const std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      // Lower-casing the name makes the length check below and later lookups independent of the
      // client's spelling. The value keeps its case and loses only leading spaces.
      request.headers.emplace_back(lower_text(line.substr(0, colon)), value);
      if (request.headers.back().first == "content-length") content_length = std::strtoull(value.c_str(), nullptr, 10);
    }
    if (content_length > LOOPBACK_MAX_REQUEST_BODY_BYTES) break;
    while (pending.size() < content_length) {
      if (!read_more()) {
        connection.close();
        return;
      }
    }
    request.body = pending.substr(0, content_length);
    pending.erase(0, content_length);
    // Copied because the request is moved into the record before the 404 text needs its target.
    const std::string target = request.target;
    std::shared_ptr<const HttpReply> scripted = reply_for(request);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the first byte of the reply goes out, so a test that has received its
      // answer finds the request in the record. A request whose responder is still running is not
      // there yet.
      requests_.push_back(std::move(request));
    }

    if (!scripted) {
      auto missing = std::make_shared<HttpReply>();
      missing->status = 404;
      missing->body = "no route for " + target;
      scripted = std::move(missing);
    }
    const HttpReply& reply = *scripted;
    // Plain bodies are sent from the route's own copy.
    std::string encoded;
    if (reply.gzip) encoded = gzip_text(reply.body);
    // Compression comes before chunking, since the chunks are a transfer wrapper around the
    // encoded content. The offsets for stalling and closing below therefore count bytes of this
    // final form.
    if (reply.chunk_bytes > 0) encoded = chunked_body(reply.gzip ? encoded : reply.body, reply.chunk_bytes);
    const std::string_view payload = reply.gzip || reply.chunk_bytes > 0 ? std::string_view(encoded) : reply.body;
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + status_reason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    if (reply.gzip) out += "Content-Encoding: gzip\r\n";
    if (reply.chunk_bytes > 0) {
      out += "Transfer-Encoding: chunked\r\n";
    } else {
      // Gives the full length even when the reply is to be cut short, so the client can tell that
      // bytes are missing.
      out += "Content-Length: " + std::to_string(payload.size()) + "\r\n";
    }
    out += "\r\n";
    if (!connection.send_all(out)) break;
    std::string_view rest = payload;
    if (reply.stall_at) {
      // A stall point past the end is clamped, and the pause then comes after the whole body.
      const std::size_t first = std::min(*reply.stall_at, rest.size());
      if (!connection.send_all(rest.substr(0, first))) break;
      rest.remove_prefix(first);
      pause_unless_stopped(reply.stall_for, stopping_);
    }
    if (reply.close_at) {
      // Counted from where the stall left off, not from the start: a stall at 30 and a close at 20
      // send 50 bytes in all. The connection ends here even if the whole body fitted.
      connection.send_all(rest.substr(0, std::min(*reply.close_at, rest.size())));
      break;
    }
    if (!connection.send_all(rest)) break;
  }
  connection.close();
}

}  // namespace orvane::stand_ins
