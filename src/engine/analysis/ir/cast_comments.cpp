// `---@cast` comments applied to the variables they name.
#include "engine/analysis/ir/cast_comments.hpp"

namespace orvane::engine::analysis::ir {

// No cast is applied yet.
void apply_cast_comments(AnalysisContext&, std::span<const CastComment>, ScopeIndex) {}

}  // namespace orvane::engine::analysis::ir
