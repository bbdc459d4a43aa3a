// Bracket reads: no type until the field rules are built.
#include "engine/analysis/resolve/rules.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<core::ValueType> resolve_bracket_index(AnalysisContext&, ExprId, ExprId, std::optional<std::string>) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve
