// Expression queries: the symbol at the root of an access chain, the table an
// expression evaluates to, the target of a setmetatable call, and names' tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// The symbol at the root of a reference or field path (through same-as, non-nil,
// truthy and class views and a merge's first member); none otherwise.
std::optional<SymbolIndex> expr_is_symbol_path(const AnalysisData& data, ExprId expr);

// A root symbol and its field names, root side first (a.b.c: a with b, c).
struct SymbolPath {
  SymbolIndex root;
  std::vector<std::string> names;
  friend bool operator==(const SymbolPath&, const SymbolPath&) = default;
};
std::optional<SymbolPath> expr_symbol_path(const AnalysisData& data, ExprId expr);

// The first argument of a call (result 0) of the store's setmetatable, reached
// through at most 8 symbol steps of local aliases.
std::optional<ExprId> setmetatable_call_target(const AnalysisData& data, ExprId expr);

// The table an expression evaluates to; `follow_calls` lets a setmetatable call
// stand for its first argument. A cycle in the expression graph answers none.
std::optional<TableIndex> expr_table_id(const AnalysisData& data, ExprId expr, bool follow_calls);

// The table the name's visible version denotes at `scope`.
std::optional<TableIndex> name_table_id(const AnalysisData& data, std::string_view name, ScopeIndex scope);
// As name_table_id, but a store global counts only when it is declared in this file.
std::optional<TableIndex> name_table_id_in_file(const AnalysisData& data, std::string_view name, ScopeIndex scope,
                                                bool allow_shared);

// The class of the method (A.b, A:b, A.b.c) that encloses a syntax node.
std::optional<TableIndex> enclosing_method_owner_table(const AnalysisData& data, const syntax::SyntaxNode& node);

// For the nil rules: 0 no fact, 1 known non-nil, 2 known truthy at (scope, pos).
std::uint8_t nil_check_state(const AnalysisData& data, ExprId expr, ScopeIndex scope, TextSize pos);
// The same for the symbol path a caller read already (none for an expression that has none).
std::uint8_t nil_check_state(const AnalysisData& data, const std::optional<SymbolPath>& path, ScopeIndex scope,
                             TextSize pos);

}  // namespace orvane::engine::analysis
