// Start-up of the language server over any connection: handshake, threads, workspace, main loop.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

#include "platform/result.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/transport/connection.hpp"

namespace orvane::server::lsp {

// Starts one of start-up's own threads ("lsp-in-pump", "stub loading", "stub writing");
// throws std::system_error when the system refuses. Tests swap it to refuse one.
using ThreadStarter = std::function<std::thread(std::string_view name, std::function<void()> body)>;

std::thread start_system_thread(std::string_view name, std::function<void()> body);

struct StartOptions {
  ServerServices services = default_services();
  LoopOptions loop;
  ThreadStarter start_thread = start_system_thread;
};

// Runs until `shutdown` or until the client is gone. A failure ends the server with status 1:
// a broken handshake, a thread that cannot start, a stub load that panicked, a pump that
// failed, or `exit` without `shutdown`.
platform::Result<void> serve_connection(transport::Connection io, StartOptions options = {});

}  // namespace orvane::server::lsp
