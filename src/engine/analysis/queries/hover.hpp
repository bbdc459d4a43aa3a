// The hover query: what lies under a byte offset of an analysed Lua file, tried kind by
// kind in a fixed order; the first kind that answers ends the query.
#pragma once

#include <functional>
#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// None when nothing applies (also for an offset past the end). Changes nothing but the
// calling thread's query context, which is the caller's again when it returns or throws.
std::optional<HoverResult> hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset);

// hover_at with `first` tried before every other kind, under the hover's query context.
using HoverStep = std::function<std::optional<HoverResult>()>;
std::optional<HoverResult> hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset,
                                    const HoverStep& first);

// hover_at with every expression lookup done by a scan of the analysis instead of the
// indexes hover_at builds: the answer the indexed form must give.
std::optional<HoverResult> hover_at_by_scans(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                             TextSize offset);

}  // namespace orvane::engine::analysis::queries
