// Local path aliases and local copies of globals, with the offsets from which they hold.
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void run_alias_pass(ScanState&) {}

}  // namespace orvane::engine::annotations
