// The client connection: a channel of incoming messages and a sender for outgoing ones,
// over stdio (reader and writer threads) or in memory (for tests).
//
// Usage (server):
//   auto io = transport::stdio_transport();
//   io.connection.receiver.recv()  -> next client message; disconnected() once the client
//                                     closed its stream (queued messages come first)
//   io.connection.sender.send(msg) -> false once the writer is gone; callers ignore it
//   ... drop your Sender copies, then io.threads.join() flushes what was sent and ends both
//   threads (join also runs on destruction); io.threads.failure() then tells whether the
//   connection broke (a length above the reader's limit ends the input for good, and so
//   does a write the client's closed stream refuses).
// Malformed input never reaches the receiver: the reader answers it with a JSON-RPC error
// (-32700 / -32600, id null when unknown) and goes on.
// Tests: `auto [server, client] = transport::memory_transport();` gives two crossed ends.
#pragma once

#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "server/lsp/jsonrpc.hpp"

namespace orvane::server::lsp::transport {

struct FdTransport;

struct Connection {
  platform::Receiver<Message> receiver;
  platform::Sender<Message> sender;
};

// The reader and writer threads of a descriptor transport.
class IoThreads {
 public:
  IoThreads() = default;
  IoThreads(IoThreads&&) noexcept = default;
  IoThreads& operator=(IoThreads&&) noexcept;
  IoThreads(const IoThreads&) = delete;
  IoThreads& operator=(const IoThreads&) = delete;
  ~IoThreads();

  // Stops the reader, lets the writer write every message sent before the call, then
  // joins both. Idempotent.
  void join();
  // After join(): what broke the connection (input that can no longer be framed, a
  // thread that failed), or nothing when it simply ended.
  const std::optional<platform::Failure>& failure() const { return failure_; }

  struct Shared;

 private:
  friend FdTransport fd_transport(int in_fd, int out_fd);
  std::shared_ptr<Shared> shared_;
  std::optional<platform::Failure> failure_;
  std::thread reader_;
  std::thread writer_;
};

struct FdTransport {
  Connection connection;
  IoThreads threads;
};

// Framed JSON-RPC over two descriptors; the descriptors stay open (owned by the caller).
FdTransport fd_transport(int in_fd, int out_fd);

// Standard input and standard output.
FdTransport stdio_transport();

// Two connected in-memory ends: {server side, client side}. What one end sends the
// other receives, as message records (no framing); dropping one end's sender shows as a
// disconnect on the other end's receiver.
std::pair<Connection, Connection> memory_transport();

}  // namespace orvane::server::lsp::transport
