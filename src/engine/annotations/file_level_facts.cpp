// File-level facts of the global scan: return types, name sets, call locals, field assignments, local functions.
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void run_file_level_facts(ScanState&) {}

}  // namespace orvane::engine::annotations
