// The locals of function bodies and the value kind of each call local.
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void build_function_body_locals(ScanState&) {}

}  // namespace orvane::engine::annotations
