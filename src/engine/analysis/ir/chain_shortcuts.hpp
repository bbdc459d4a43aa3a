// Switches for the two shortcuts of long condition chains, on unless a test turns one off to
// compare a build with the long way round: an elseif branch leaves out the earlier failed
// conditions whose failure records nothing, and the right operand of `and` / `or` puts the
// condition cells' entries back. Both only save walks; a build gives the same either way.
#pragma once

namespace orvane::engine::analysis::ir {

struct ChainShortcuts {
  static inline bool skip_inert_failed_conditions = true;
  static inline bool keep_condition_cells = true;
};

}  // namespace orvane::engine::analysis::ir
