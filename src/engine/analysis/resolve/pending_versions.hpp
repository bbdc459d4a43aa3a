// The rule that keeps or drops one entry of the pending versions: it types the
// version from its source and tells whether the type may still move.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Stores the source's type on the version; true keeps the version pending.
bool keep_pending_version(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version);

}  // namespace orvane::engine::analysis::resolve
