// The stub bundle taken into the server state.
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

// Swaps a stub bundle into the server state, with an empty store standing in for a null one, then
// derives the defclass half and global creators from the members just assigned.
void ServerState::adopt_stubs(workspace::LoadedStubs stubs) {
  stub_store = stubs.globals ? std::move(stubs.globals) : workspace::empty_store();
  stub_index = std::move(stubs.scan_index);
  stub_class_sites = {};
  defclass_stub_half = engine::annotations::build_defclass_stub_half(stub_index);
  global_creators = engine::pre_globals::blob::global_creators_of(*stub_store);
  globals_basis.reset();
  self_field_classes.reset();
}

}  // namespace orvane::server::lsp
