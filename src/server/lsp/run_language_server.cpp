// The language server on standard input and output.
#include "server/lsp/run_language_server.hpp"

#include "server/lsp/main_loop/start_up.hpp"

namespace orvane::server::lsp {

platform::Result<void> run_language_server() {
  auto io = transport::stdio_transport();
  auto result = serve_connection(std::move(io.connection));
  io.threads.join();
  // A broken connection is the cause of whatever the server saw afterwards.
  if (const auto& broken = io.threads.failure()) return *broken;
  return result;
}

}  // namespace orvane::server::lsp
