// The stub bundle taken into the server state.
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

void ServerState::adopt_stubs(LoadedStubs stubs) {
  stub_store = stubs.globals ? std::move(stubs.globals) : empty_store();
  stub_index = std::move(stubs.scan_index);
  global_creators.clear();
  for (const auto& [name, position] : stub_store->creates_global_args) global_creators.emplace(name, position);
}

}  // namespace orvane::server::lsp
