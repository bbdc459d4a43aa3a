// What an assignment statement hands to the handling of its field and dynamic-key
// targets: the statement's shared data and one target's record.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/statement_values.hpp"
#include "engine/analysis/ir/walk.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

struct AssignmentContext {
  StatementSite& site;
  syntax::SyntaxNode statement;
  TextRange range;
  StatementDocs docs;
  bool in_function = false;
};

struct TargetRecord {
  syntax::SyntaxNode target;
  std::vector<std::string> path;
  std::span<const syntax::AstExpr> values;
  std::size_t index = 0;
  std::optional<syntax::AstExpr> value;
  std::size_t target_count = 0;
  // `path` lost its leading `_G`, so it is no longer the target's static path.
  bool g_dropped = false;
};

// Records where the target's name stands (walk_operations.hpp), handing on the path
// the record already holds unless it was rewritten.
void record_target_position(AnalysisContext& ctx, const TargetRecord& target, ExprId value, bool declared);

// The value of a target whose value is not a function literal: lowered, and the call
// base when it is the last value, a Call, and more targets than values remain.
ExprId lower_target_value(AnalysisContext& ctx, const TargetRecord& target, const syntax::AstExpr& value,
                          ScopeIndex scope, std::optional<ExprId>& call_base);

// `value_has_declared_type` of node_comments.hpp for target i of a statement.
bool value_has_declared_type(const AssignmentContext& assignment, std::size_t i,
                             const std::optional<syntax::AstExpr>& value);

// `t[k] = v` (value i present): the read of t's unknown key, the key lowered again,
// and the (key, value) entry of t's file table or an unresolved write.
void assign_dynamic_key(const AssignmentContext& assignment, const TargetRecord& target,
                        std::optional<ExprId>& call_base);

// `a.b = v`, `a.b.c = v`, `a["b"] = v`: the field, its records and its path facts.
void assign_field_target(const AssignmentContext& assignment, const TargetRecord& target,
                         std::optional<ExprId>& call_base);

// A non-function value written to a field path: lowered, the table's field updated
// (own, overlay or pending record). `value_out` gets the field's value expression.
// `root_symbol` is what the path's first name denotes in the statement's scope (lowering
// the value declares nothing there, so the lookup made before it still holds).
void assign_field_path(const AssignmentContext& assignment, const TargetRecord& target, const syntax::AstExpr& value,
                       std::optional<SymbolIndex> root_symbol, std::optional<ExprId>& call_base,
                       std::optional<ExprId>& value_out);

}  // namespace orvane::engine::analysis::ir
