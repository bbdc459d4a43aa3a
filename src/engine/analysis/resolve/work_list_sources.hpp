// What the work lists of resolve_types are built from: the expressions versions take
// as their source, and the calls no version takes.
#pragma once

#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// The source expression of every version of every own symbol.
IdSet<ExprId> version_sources(const AnalysisData& data);

// The own Expr::Call ids, ascending, that are not in `sources`.
std::vector<ExprId> calls_without_version(const AnalysisData& data, const IdSet<ExprId>& sources);

}  // namespace orvane::engine::analysis::resolve
