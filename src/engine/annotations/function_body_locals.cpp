// The locals of function bodies and the value kind of each call local.
#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void build_function_body_locals(ScanState& state) {
  state.declaration_sites.clear();
  state.local_bindings =
      collect_function_locals(state.tree, state.scan_root.index(), state.node_index(), state.declaration_sites);
  const CallValueContext context = state.call_value_context();
  state.local_value_kinds.reserve(state.local_bindings.call_locals.size());
  for (const CallLocal& local : state.local_bindings.call_locals) {
    state.local_value_kinds.push_back(call_value_kind(local.call, context));
  }
}

}  // namespace orvane::engine::annotations
