// Doc annotations bound to function records.
#include "engine/analysis/ir/function_annotations.hpp"

namespace orvane::engine::analysis::ir {

// The record keeps what its syntax gave.
void apply_function_annotations(AnalysisContext&, FunctionIndex, const syntax::SyntaxNode&,
                                std::optional<std::string_view>) {}

}  // namespace orvane::engine::analysis::ir
