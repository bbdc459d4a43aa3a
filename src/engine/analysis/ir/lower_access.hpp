// Lowering of names, field reads and index reads: symbol references of visible
// versions wrapped in the views that the scope facts call for, `_G.x` and `_G["x"]`
// as the global x, and the reference, receiver and key records of every access.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// A NameRef, DotAccess, BracketAccess, or the callee `o:m` of a MethodCall.
ExprId lower_var(AnalysisContext& ctx, syntax::SyntaxNode node, ScopeIndex scope);
// lower_var of a NameRef.
ExprId lower_name(AnalysisContext& ctx, syntax::SyntaxNode node, ScopeIndex scope);

// Appends an Unknown expression: the fallback of every lowering. Out of line, so that the
// frames of the forms falling back to it need not carry its append.
ExprId push_unknown_expr(AnalysisContext& ctx);

// `_G` from the scope is the store's global table (not a file's own `_G`).
bool scope_resolves_g_to_stub(const AnalysisData& data, ScopeIndex scope);
bool is_g_name_ref(const syntax::SyntaxNode& node);

// The reference of `_G.name`: the name looked up as a plain name, without facts or views.
ExprId lower_global_name(AnalysisContext& ctx, std::string_view name, TextSize token_start, ScopeIndex scope);

// Records `node` as the receiver of `expr` with its trimmed range (kind 0 `.` or `[`,
// 1 `:`, 2 a plain callee).
void record_receiver_span(AnalysisContext& ctx, ExprId expr, const syntax::SyntaxNode& node, std::uint8_t kind);

}  // namespace orvane::engine::analysis::ir
