// Reads the call facts only: the argument checks call resolution kept for the call.
#include "engine/analysis/queries/call_argument_hover.hpp"

#include "engine/analysis/queries/call_argument_position.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

std::optional<CallArgumentHover> hover_call_argument(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                     TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  const std::optional<CallArgumentPosition> position = call_argument_position(analysis, tree, token.index());
  if (!position || !position->resolved_call) return std::nullopt;
  for (const ArgumentCheck& check : position->resolved_call->checks) {
    // The checks list the arguments as the call binds them: the one whose source holds the
    // offset, not the comma count, names it (a callee token has no argument).
    if (offset < check.argument_range.start || offset >= check.argument_range.end) continue;
    if (check.param_name == "?" || check.param_name == "...") return std::nullopt;
    std::optional<core::ValueType> type = expr_display_type(analysis, check.argument);
    if (!type) return std::nullopt;
    return CallArgumentHover{std::move(*type), true};
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
