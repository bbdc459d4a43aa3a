// Descriptor transport threads (reader, writer) and the in-memory transport.
#include "server/lsp/transport/connection.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/log.hpp"
#include "platform/thread_body.hpp"
#include "server/lsp/transport/frame_reader.hpp"

namespace orvane::server::lsp::transport {

// Named (not internal) so `IoThreads::Shared`, which has external linkage, may hold it.
struct StopPipe {
  int read_fd = -1;
  int write_fd = -1;
};

namespace {

constexpr std::string_view kTransportTarget = "orvane_lsp::lsp::transport";

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace

struct IoThreads::Shared {
  StopPipe stop;
  platform::Sender<bool> writer_stop;
  std::mutex mutex;
  std::optional<platform::Failure> failure;

  // The first failure is the one that broke the connection.
  void fail(platform::Failure f) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::move(f);
  }
  ~Shared() {
    if (stop.read_fd >= 0) ::close(stop.read_fd);
    if (stop.write_fd >= 0) ::close(stop.write_fd);
  }
};

namespace {

// Returns when the input ends, when nobody listens any more, or when the input is lost.
void read_messages(FrameReader& reader, IoThreads::Shared& shared, const platform::Sender<Message>& incoming,
                   const platform::Sender<Message>& outgoing) {
  for (;;) {
    Frame frame = reader.next();
    switch (frame.kind) {
      case Frame::Kind::End:
        return;
      case Frame::Kind::BadHeader:
        platform::log_warn(kTransportTarget, "malformed message header: {}", frame.error);
        outgoing.send(Response::failure(std::nullopt, error_codes::kParseError,
                                        "Parse error: " + frame.error));
        break;
      case Frame::Kind::Lost:
        platform::log_error(kTransportTarget, "{}", frame.error);
        outgoing.send(Response::failure(std::nullopt, error_codes::kParseError,
                                        "Parse error: " + frame.error));
        shared.fail(platform::Failure{frame.error});
        return;
      case Frame::Kind::Body: {
        ParsedMessage parsed = parse_message(frame.body);
        if (parsed.error_reply) {
          platform::log_warn(kTransportTarget, "malformed message: {}", parsed.error_reply->error->message);
          outgoing.send(std::move(*parsed.error_reply));
        } else if (!incoming.send(std::move(*parsed.message))) {
          return;  // nobody listens any more
        }
        break;
      }
    }
  }
}

// The failure is recorded before `incoming` goes, so whoever sees the disconnect can read it.
void reader_main(std::shared_ptr<IoThreads::Shared> shared, int in_fd, int stop_fd,
                 platform::Sender<Message> incoming, platform::Sender<Message> outgoing) {
  name_thread("lsp-reader");
  auto done = platform::run_thread_body(kTransportTarget, "lsp-reader", [&] {
    FrameReader reader(in_fd, stop_fd);
    read_messages(reader, *shared, incoming, outgoing);
  });
  if (!done) shared->fail(done.failure());
}

// Once a write fails no answer can reach the client: the connection is broken and the
// reader is stopped, so the server ends instead of working for nobody.
void write_messages(IoThreads::Shared& shared, int out_fd, const platform::Receiver<Message>& outgoing,
                    const platform::Receiver<bool>& stop) {
  // A closed pipe must fail the write, not kill the process.
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, nullptr);
  bool broken = false;
  auto write_message = [&](const Message& message) {
    if (broken) return;
    const std::string body = serialize_message(message);
    std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    frame += body;
    if (!write_all(out_fd, frame)) {
      const int error = errno;
      broken = true;
      timespec zero{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &zero) > 0) {
      }
      const std::string why =
          "the client's stream is closed (" + std::error_code(error, std::generic_category()).message() + ")";
      platform::log_error(kTransportTarget, "{}; stopping", why);
      shared.fail(platform::Failure{why});
      if (shared.stop.write_fd >= 0) {
        const char byte = 1;
        (void)!::write(shared.stop.write_fd, &byte, 1);
      }
    }
  };
  for (;;) {
    auto ready = platform::select_wait({&outgoing, &stop});
    if (!ready) return;
    if (*ready == 0) {
      auto got = outgoing.try_recv();
      if (got.disconnected()) return;
      if (got.ok()) write_message(*got);
      continue;
    }
    // Stop: write what is already queued, then end.
    for (;;) {
      auto got = outgoing.try_recv();
      if (!got.ok()) return;
      write_message(*got);
    }
  }
}

void writer_main(std::shared_ptr<IoThreads::Shared> shared, int out_fd, platform::Receiver<Message> outgoing,
                 platform::Receiver<bool> stop) {
  name_thread("lsp-writer");
  auto done =
      platform::run_thread_body(kTransportTarget, "lsp-writer", [&] { write_messages(*shared, out_fd, outgoing, stop); });
  if (!done) shared->fail(done.failure());
}

}  // namespace

IoThreads& IoThreads::operator=(IoThreads&& other) noexcept {
  if (this != &other) {
    join();
    shared_ = std::move(other.shared_);
    failure_ = std::move(other.failure_);
    reader_ = std::move(other.reader_);
    writer_ = std::move(other.writer_);
  }
  return *this;
}

IoThreads::~IoThreads() { join(); }

void IoThreads::join() {
  if (!shared_) return;
  if (shared_->stop.write_fd >= 0) {
    const char byte = 1;
    (void)!::write(shared_->stop.write_fd, &byte, 1);
  }
  if (reader_.joinable()) {
    // Without a stop pipe a blocked read cannot be interrupted; the thread owns its state.
    if (shared_->stop.write_fd >= 0) {
      reader_.join();
    } else {
      reader_.detach();
    }
  }
  shared_->writer_stop.send(true);
  if (writer_.joinable()) writer_.join();
  {
    std::lock_guard lock(shared_->mutex);
    failure_ = shared_->failure;
  }
  shared_.reset();
}

FdTransport fd_transport(int in_fd, int out_fd) {
  auto [in_tx, in_rx] = platform::channel<Message>();
  auto [out_tx, out_rx] = platform::channel<Message>();
  auto [stop_tx, stop_rx] = platform::channel<bool>();

  FdTransport t;
  t.threads.shared_ = std::make_shared<IoThreads::Shared>();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    t.threads.shared_->stop = StopPipe{fds[0], fds[1]};
  }
  t.threads.shared_->writer_stop = std::move(stop_tx);
  const int stop_fd = t.threads.shared_->stop.read_fd;
  t.threads.reader_ = std::thread(reader_main, t.threads.shared_, in_fd, stop_fd, std::move(in_tx), out_tx);
  t.threads.writer_ = std::thread(writer_main, t.threads.shared_, out_fd, std::move(out_rx), std::move(stop_rx));
  t.connection = Connection{std::move(in_rx), std::move(out_tx)};
  return t;
}

FdTransport stdio_transport() { return fd_transport(STDIN_FILENO, STDOUT_FILENO); }

std::pair<Connection, Connection> memory_transport() {
  auto [to_server_tx, to_server_rx] = platform::channel<Message>();
  auto [to_client_tx, to_client_rx] = platform::channel<Message>();
  return {Connection{std::move(to_server_rx), std::move(to_client_tx)},
          Connection{std::move(to_client_rx), std::move(to_server_tx)}};
}

}  // namespace orvane::server::lsp::transport
