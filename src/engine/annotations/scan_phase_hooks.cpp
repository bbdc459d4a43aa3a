// The declaration passes of the global scan that record what the file declares: the top-level
// pass, the members of table locals copied under their aliases, the nested walk and the
// template records pass. They append to `globals`; until they are built they add nothing.
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {

void run_top_level_pass(ScanState&) {}

void copy_table_local_members(ScanState&) {}

void run_template_records_pass(ScanState&) {}

}  // namespace orvane::engine::annotations
