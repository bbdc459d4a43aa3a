// What lies under a byte offset for the path queries: member names, the member a name
// targets, the version and type of a symbol at a reference, and the call a syntax node is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/value_type.hpp"

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// A table-constructor key under the cursor and the field it names.
struct ConstructorField {
  std::string name;
  FieldInfo field;
};

// The table of the constructor whose key is the Name token `token` (`{ key = ... }`).
std::optional<TableIndex> constructor_table_of_key(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                   std::uint32_t token);

// The constructor key at the offset and its field on the constructor's table.
std::optional<ConstructorField> constructor_field_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                     TextSize offset);

// The Name at the offset is a field of `_G` (the store's, not a local shadowing it) or of a
// name holding the file's global table.
bool is_global_table_access_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TextSize offset);

// The call whose callee holds the token at the offset; a token inside the arguments gives none.
std::optional<ExprId> call_expr_at_callee(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                          TextSize offset);

// The Name token at the offset follows a "." or ":" among its parent's own children.
bool is_member_name_at(const syntax::SyntaxTree& tree, TextSize offset);

// The member the Name token at the offset names (a plain variable name gives none).
std::optional<NameTarget> ident_at_offset(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                          TextSize offset);

// The first version whose source range holds the offset, skipping versions the analysis made.
const SymbolVersion* version_at_offset(const AnalysisData& analysis, SymbolIndex symbol, TextSize offset);

// The resolved type of the version a reference at `offset` reads; none when it has no type.
const core::ValueType* symbol_type_at(const AnalysisData& analysis, SymbolIndex symbol, TextSize offset);

// The first Call expression, in id order, whose recorded range equals the node's range
// ((0, 0) for a node without tokens).
std::optional<ExprId> call_expr_of_node(const AnalysisData& data, const syntax::SyntaxNode& node);

// `string` when the first Literal child holding a String token, or the first
// GroupedExpression child (looked into, its answer final), shows a string receiver.
std::optional<core::ValueType> string_literal_type(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::analysis::queries
