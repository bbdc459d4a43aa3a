// Start-up of the language server over any connection: handshake, threads, workspace, main loop.
#pragma once

#include "platform/result.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/transport/connection.hpp"

namespace orvane::server::lsp {

struct StartOptions {
  ServerServices services = default_services();
  LoopOptions loop;
};

// Runs until `shutdown` or until the client is gone; an error (a broken handshake, or
// `exit` without `shutdown`) ends the server with status 1.
platform::Result<void> serve_connection(transport::Connection io, StartOptions options = {});

}  // namespace orvane::server::lsp
