// Which argument of which resolved call a token of the source lies in.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct CallArgumentPosition {
  // Commas of the call's argument list before the token.
  std::uint64_t argument_index = 0;
  // The argument index, plus one for a method call (its first parameter is self).
  std::uint64_t parameter_index = 0;
  // The file's resolution record of the call; lives as long as the analysis.
  const ResolvedCall* resolved_call = nullptr;
  // The Call expression that record belongs to.
  ExprId call;
};

// The nearest call around the token and the argument the token lies in. None outside a
// call, for a call without an argument list, and for a call the analysis did not resolve.
std::optional<CallArgumentPosition> call_argument_position(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                           std::uint32_t token);

// The first own Call expression recorded with the range whose resolution record exists.
std::optional<ExprId> resolved_call_with_range(const FileAnalysis& file, syntax::TextRange range);

}  // namespace orvane::engine::analysis::queries
