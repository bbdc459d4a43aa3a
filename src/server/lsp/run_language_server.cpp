// Stand-in until the language server lands.
#include "server/lsp/run_language_server.hpp"

namespace orvane::server::lsp {

platform::Result<void> run_language_server() {
  return platform::Failure{"`language server` is not available in this build yet"};
}

}  // namespace orvane::server::lsp
