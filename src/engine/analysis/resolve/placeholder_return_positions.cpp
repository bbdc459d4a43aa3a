// Stand-in for return-list absorption until its own file lands: nothing is absorbed.
#include "engine/analysis/resolve/return_positions.hpp"

namespace orvane::engine::analysis::resolve {

bool absorb_return_list(std::vector<std::vector<core::ValueType>>&, std::size_t, std::size_t) { return false; }

}  // namespace orvane::engine::analysis::resolve
