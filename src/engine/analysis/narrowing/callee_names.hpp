// The static names of a call's callee and the root they start from, as the call-fact
// recognisers read them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

// The callee's static path; empty for a call without callee or whose callee is not a
// static path (a non-string bracket key, a call or expression in the prefix).
std::vector<std::string> callee_names(const syntax::SyntaxNode& call);
// The static path of a `Var`; empty when it is not a static path.
std::vector<std::string> var_names(const syntax::SyntaxNode& var);

// The root symbol of a name in a scope and its visible version (none past the end).
struct RootVersion {
  SymbolIndex symbol;
  const SymbolVersion* version = nullptr;
};
std::optional<RootVersion> root_version(const AnalysisData& data, std::string_view name, ScopeIndex scope);

// The indexed table of a type, or of its members when it is a union.
void indexed_tables_of(const core::ValueType& type, std::vector<TableIndex>& out);
// An `Expr::TableConstructor` or a constant of an indexed `Table` type: that table.
std::optional<TableIndex> literal_table_of(const AnalysisData& data, ExprId expr);
// An `Expr::FunctionLiteral` or a constant of an indexed `Function` type: that function.
std::optional<FunctionIndex> literal_function_of(const AnalysisData& data, ExprId expr);

}  // namespace orvane::engine::analysis::narrowing
