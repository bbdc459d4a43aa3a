// Entry of the language server: LSP over standard input and output.
#pragma once

#include "platform/result.hpp"

namespace orvane::server::lsp {

// Serves until the client shuts the server down; a failure is printed by the entry.
platform::Result<void> run_language_server();

}  // namespace orvane::server::lsp
