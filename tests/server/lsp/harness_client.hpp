// An in-process client of the server: in-memory connection, temporary workspace, message waits.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp::harness {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// LSP framing of one message, as a client writes it to the server's standard input.
inline std::string framed(const Json& message) {
  // The length in the header counts bytes, which is what size() returns, so a two-byte character
  // counts as 2. A body of `{}` gives `Content-Length: 2`, a blank line, then the body.
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Owns its directory and removes it on destruction. Pass it by reference, since the destructor of
// a copy would delete the directory while the original still uses it.
struct TempDir {
  fs::path path;
  TempDir() {
    // The process id separates test programs running at the same time, and the object's address
    // separates two directories alive in one test.
    path = fs::temp_directory_path() / ("orvane_lsp_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor. A failed removal is ignored.
    fs::remove_all(path, ec);
  }
  void write(const std::string& name, const std::string& text) const {
    // Creates missing parents, so a name such as `deep/inner.lua` works directly.
    fs::create_directories((path / name).parent_path());
    // The temporary stream is closed at the end of this statement, so the text has been handed to
    // the file system when write() returns.
    std::ofstream(path / name, std::ios::binary) << text;
  }
  // An empty name gives the directory itself, without the trailing separator that joining an empty
  // name would add.
  std::string uri(const std::string& name = "") const { return *path_to_file_uri((name.empty() ? path : path / name).string()); }
};

// The server runs on its own thread, and the test thread does all the reading. A message that a
// wait is not looking for goes into `seen`, where later notification and request waits look first.
class Client {
 public:
  // Returns only after the initialize request is answered and `initialized` is sent, so a test can
  // send messages at once.
  explicit Client(Json capabilities, const TempDir& root, std::string name = "test-client",
                  StartOptions options = {}) {
    auto [server, client] = transport::memory_transport();
    conn_ = std::move(client);
    // Shortens the delay for tests that did not choose one. A test that passes the default value
    // explicitly cannot be told apart and gets 60 ms as well.
    if (options.loop.debounce == LoopOptions{}.debounce) options.loop.debounce = 60ms;
    std::promise<platform::Result<void>> served;
    // Shared, so that outcome() can read the result more than once.
    served_ = served.get_future().share();
    // The thread takes over the server's end of the connection and the promise. The lambda is
    // mutable because it moves out of its captures.
    server_ = std::thread([server = std::move(server), options, served = std::move(served)]() mutable {
      served.set_value(serve_connection(std::move(server), std::move(options)));
    });
    Json params = {{"processId", nullptr},
                   {"rootUri", root.uri()},
                   {"clientInfo", {{"name", name}}},
                   {"capabilities", std::move(capabilities)}};
    // Id 1 belongs to the handshake; request() counts up from 100.
    conn_.sender.send(Request{RequestId(1), "initialize", params});
    init_result = wait_response(RequestId(1));
    conn_.sender.send(Notification{"initialized", Json::object()});
  }
  ~Client() {
    // Closing this end first is what lets the server finish. Joining with the sender still open
    // could wait forever.
    conn_.sender.reset();
    if (server_.joinable()) server_.join();
  }

  void notify(std::string method, Json params) { conn_.sender.send(Notification{std::move(method), std::move(params)}); }
  // Sends a request without waiting for its answer.
  void notify_request(RequestId id, std::string method, Json params) {
    // The caller picks the id. It should not be one that request() will use, from 100 upwards, or
    // the wrong answer could be taken.
    conn_.sender.send(Request{std::move(id), std::move(method), std::move(params)});
  }
  Json request(std::string method, Json params) {
    RequestId id(next_id_++);
    conn_.sender.send(Request{id, std::move(method), std::move(params)});
    return wait_response(id);
  }
  // Reads only from the wire, not from `seen`. An answer that another wait has already set aside
  // is not found here, so wait for answers before waiting for anything sent after them.
  Json wait_response(const RequestId& id) {
    while (true) {
      auto m = next();
      if (auto* r = std::get_if<Response>(&m); r && r->id && *r->id == id) {
        // A null result is still a result and is returned as null. Only a response without one
        // becomes an error object.
        return r->result ? *r->result : Json{{"error", r->error ? r->error->message : ""}};
      }
      seen.push_back(std::move(m));
    }
  }
  // Returns once the main loop has handled everything sent before: it answers requests in turn,
  // and a pull naming no open document has a real, empty answer.
  void wait_for_loop() { (void)request("textDocument/diagnostic", {{"textDocument", {{"uri", ""}}}}); }
  // Next notification of this method (from what was seen, else the wire).
  Json wait_notification(const std::string& method) {
    for (auto it = seen.begin(); it != seen.end(); ++it) {
      if (auto* n = std::get_if<Notification>(&*it); n && n->method == method) {
        // Copied before the erase, which destroys the message `n` points into. Erasing keeps the
        // same notification from being returned twice.
        Json params = n->params;
        seen.erase(it);
        return params;
      }
    }
    while (true) {
      auto m = next();
      if (auto* n = std::get_if<Notification>(&m); n && n->method == method) return n->params;
      seen.push_back(std::move(m));
    }
  }
  // Next server-to-client request of this method.
  Request wait_request(const std::string& method) {
    for (auto it = seen.begin(); it != seen.end(); ++it) {
      if (auto* r = std::get_if<Request>(&*it); r && r->method == method) {
        // Sends no reply to the server; the caller only gets a copy of the request.
        Request out = *r;
        seen.erase(it);
        return out;
      }
    }
    while (true) {
      auto m = next();
      if (auto* r = std::get_if<Request>(&m); r && r->method == method) return *r;
      seen.push_back(std::move(m));
    }
  }
  // Messages arriving within `window`.
  std::vector<Message> drain_for(std::chrono::milliseconds window) {
    // Starts with the messages set aside earlier, so the result can hold some that arrived before
    // the window began.
    std::vector<Message> out = std::move(seen);
    seen.clear();
    // One fixed deadline for the whole call, so a steady flow of messages cannot prolong it.
    auto deadline = std::chrono::steady_clock::now() + window;
    while (true) {
      auto got = conn_.receiver.recv_until(deadline);
      if (!got) break;
      out.push_back(std::move(*got));
    }
    return out;
  }
  Message next() {
    // The limit applies to each message, not to a whole wait. On silence the exception fails the
    // test instead of hanging it.
    auto got = conn_.receiver.recv_for(20s);
    if (!got) throw std::runtime_error("no message from the server");
    return std::move(*got);
  }
  void shutdown() {
    // Does not end the server thread by itself; the destructor closes the connection and joins it.
    auto r = request("shutdown", nullptr);
    EXPECT_TRUE(r.is_null());
  }
  // What the server returned, once it has ended within `window` (this client's end stays open).
  std::optional<platform::Result<void>> outcome(std::chrono::milliseconds window = 20s) {
    // Nothing is returned while the server is still running, which keeps a timeout apart from a
    // result that holds an error.
    if (served_.wait_for(window) != std::future_status::ready) return std::nullopt;
    return served_.get();
  }

  Json init_result;
  std::vector<Message> seen;

 private:
  transport::Connection conn_;
  std::shared_future<platform::Result<void>> served_;
  std::thread server_;
  int next_id_ = 100;
};

// The version is 1 and change_params sends 2, so the pair fits one open followed by one change.
inline Json open_params(const std::string& uri, const std::string& text, const std::string& language = "lua") {
  return {{"textDocument", {{"uri", uri}, {"languageId", language}, {"version", 1}, {"text", text}}}};
}

// The replaced range stays on one line. Equal `from` and `to` insert without removing anything.
inline Json change_params(const std::string& uri, int line, int from, int to, const std::string& text) {
  return {{"textDocument", {{"uri", uri}, {"version", 2}}},
          {"contentChanges",
           Json::array({{{"range",
                          {{"start", {{"line", line}, {"character", from}}},
                           {"end", {{"line", line}, {"character", to}}}}},
                         {"text", text}}})}};
}

// The diagnostic messages of the next publication for `uri`.
inline std::vector<std::string> next_messages(Client& client, const std::string& uri) {
  while (true) {
    Json p = client.wait_notification("textDocument/publishDiagnostics");
    // Publications for other files are dropped, not put back in `seen`. Waiting for one file can
    // therefore use up the message a later wait for another needs.
    if (p["uri"] != uri) continue;
    std::vector<std::string> out;
    for (const auto& d : p["diagnostics"]) out.push_back(d["message"].get<std::string>());
    return out;
  }
}

// didChangeWatchedFiles parameters: each file changed.
inline Json watched_changes(const std::vector<std::string>& uris) {
  Json changes = Json::array();
  // Type 2 means changed in the protocol, as opposed to created or deleted.
  for (const auto& uri : uris) changes.push_back({{"uri", uri}, {"type", 2}});
  return {{"changes", changes}};
}

// Meant for a list such as the one from drain_for. A notification with the same method name does
// not count.
inline bool saw_request(const std::vector<Message>& messages, const std::string& method) {
  return std::any_of(messages.begin(), messages.end(), [&](const Message& m) {
    const auto* r = std::get_if<Request>(&m);
    return r && r->method == method;
  });
}

}  // namespace orvane::server::lsp::harness
