// Test helper: everything an IR build with narrowing writes, as one text (the IR dump, every
// expression, the fact maps, the guarded and conditional expression sets, flavor and secret
// ranges and the operator sites), for pins and for comparing two builds.
#pragma once

#include <string>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::testing {

std::string build_fingerprint(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::testing
