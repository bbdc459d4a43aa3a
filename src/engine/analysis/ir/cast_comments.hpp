// `---@cast name T` comments: the named variable's next reads see the cast type.
#pragma once

#include <span>
#include <string>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

struct CastComment {
  std::string text;
  TextSize start = 0;
  friend bool operator==(const CastComment&, const CastComment&) = default;
};

// Applies each comment once (by its start offset), in list order. A target name that does not
// resolve is listed with the range of the name inside the comment.
void apply_cast_comments(AnalysisContext& ctx, std::span<const CastComment> comments, ScopeIndex scope);

}  // namespace orvane::engine::analysis::ir
