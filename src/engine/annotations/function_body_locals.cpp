// The locals of function bodies, with room for the value kind of each call local.
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void build_function_body_locals(ScanState& state) {
  state.declaration_sites.clear();
  state.local_bindings =
      collect_function_locals(state.tree, state.scan_root.index(), state.node_index(), state.declaration_sites);
  // Each kind is read when first asked for: the maps its context reads are complete here and
  // never change after, and few call locals are ever a value source.
  state.local_value_kinds.assign(state.local_bindings.call_locals.size(), std::nullopt);
}

}  // namespace orvane::engine::annotations
