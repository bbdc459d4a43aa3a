// The local declaration pass of the global scan: what the file's locals are.
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void run_local_declaration_pass(ScanState&) {}

}  // namespace orvane::engine::annotations
