// Process entry of the orvane_ls executable.
#include "cli/entry.hpp"
#include "platform/memory_hooks.hpp"
#include "server/lsp/run_language_server.hpp"
#include "server/lsp/uri.hpp"

#ifdef ORVANE_USE_MIMALLOC
#include "platform/mimalloc_backend.hpp"
#endif

// Hands the arguments to the command-line entry, along with the functions that run the language
// server and turn a path into a URI.
int main(int argc, char** argv) {
#ifdef ORVANE_USE_MIMALLOC
  // Set first, so the backend is in place before main_entry runs.
  orvane::platform::set_allocator_backend(orvane::platform::mimalloc_backend());
#endif
  orvane::cli::main_entry(argc, argv, &orvane::server::lsp::run_language_server, &orvane::server::lsp::path_to_file_uri);
}
