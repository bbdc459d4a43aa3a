// The type hover gives a call argument: what the call facts record for the argument that
// holds an offset, when the call binds it to a named parameter.
#pragma once

#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct CallArgumentHover {
  core::ValueType type;
  // The argument is bound to a named parameter, so the type stands for the place.
  bool applies = false;
};

// None outside an argument of a resolved call, for an argument bound to no named parameter
// (an extra one, or one of a vararg) and for one whose type is unknown.
std::optional<CallArgumentHover> hover_call_argument(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                     TextSize offset);

}  // namespace orvane::engine::analysis::queries
