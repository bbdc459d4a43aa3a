// What an expression stands for: its value sources, the call and function it
// denotes, the method field it reads, the table it denotes within nine levels,
// append indexes and global paths; the class a definition belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// The expression a view wraps: same-as, non-nil, truthy and class-narrowing views.
std::optional<ExprId> view_inner_expr(const Expr& expr);

// Appends, in pre-order, the expressions reached through same-as links and both
// sides of `or` (the starting expression itself never).
void expr_root(const AnalysisData& data, ExprId expr, std::vector<ExprId>& out);
// The call an expression stands for, following at most seven links.
std::optional<ExprId> expr_source_call(const AnalysisData& data, ExprId expr);
// The function an expression denotes; none from depth 9 on.
std::optional<FunctionIndex> expr_denoted_function(const AnalysisData& data, ExprId expr, std::uint32_t depth);

// A field access reached within seven links: the table its receiver denotes and the field name.
struct MethodReference {
  TableIndex table;
  std::string name;
  friend bool operator==(const MethodReference&, const MethodReference&) = default;
};
std::optional<MethodReference> method_reference(const AnalysisData& data, ExprId expr);

// The x of `#x + 1` (the literal exactly 1, on the right); none for any other form.
std::optional<ExprId> length_plus_one_operand(const AnalysisData& data, ExprId expr);
// `#t.f + 1`, with t.f the given field of the given table.
bool is_append_index(const AnalysisData& data, ExprId expr, TableIndex table, std::string_view field);
// The expression is the global dotted path `names` (root first).
bool expr_is_global_path(const AnalysisData& data, ExprId expr, std::span<const std::string> names);

// As name_table_id_in_file, for a caller that looked the name up already: `symbol` is what
// lookup_name answers for `name` at `scope`, so the scope chain is walked once.
std::optional<TableIndex> name_table_id_in_file(const AnalysisData& data, std::optional<SymbolIndex> symbol,
                                                std::string_view name, ScopeIndex scope, bool allow_shared);

// The table an expression denotes through symbols, setmetatable calls and field
// accesses; none past depth 8. Shared tables count only with `allow_shared`.
std::optional<TableIndex> expr_table_id_bounded(const AnalysisData& data, ExprId expr, bool allow_shared,
                                                std::uint32_t depth);

// The class a definition belongs to: by the class declaration above it, or by name.
struct DefinitionClass {
  std::string name;
  TableIndex table;
  friend bool operator==(const DefinitionClass&, const DefinitionClass&) = default;
};
std::optional<DefinitionClass> class_for_definition(const AnalysisData& data, std::optional<std::string_view> name,
                                                    bool use_offset, TextSize offset, const syntax::SyntaxNode& node);
// The function a class's constructor method holds.
std::optional<FunctionIndex> class_constructor_function(const AnalysisData& data, TableIndex table);

}  // namespace orvane::engine::analysis
