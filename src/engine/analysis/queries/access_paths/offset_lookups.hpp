// What lies under a byte offset for the path queries: member names, the member a name
// targets, the version and type of a symbol at a reference, and the call a syntax node is.
#pragma once

#include <optional>

#include "core/value_type.hpp"

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The Name token at the offset follows a "." or ":" among its parent's own children.
bool is_member_name_at(const syntax::SyntaxTree& tree, TextSize offset);

// The member the Name token at the offset names (a plain variable name gives none).
std::optional<NameTarget> ident_at_offset(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                          TextSize offset);

// The first version whose source range holds the offset, skipping versions the analysis made.
const SymbolVersion* version_at_offset(const AnalysisData& analysis, SymbolIndex symbol, TextSize offset);

// The resolved type of the version a reference at `offset` reads; none when it has no type.
const core::ValueType* symbol_type_at(const FileAnalysis& analysis, SymbolIndex symbol, TextSize offset);

// The first Call expression, in id order, whose recorded range equals the node's range
// ((0, 0) for a node without tokens).
std::optional<ExprId> call_expr_of_node(const AnalysisData& data, const syntax::SyntaxNode& node);

// `string` when the first Literal child holding a String token, or the first
// GroupedExpression child (looked into, its answer final), shows a string receiver.
std::optional<core::ValueType> string_literal_type(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::analysis::queries
