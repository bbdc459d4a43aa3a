// Guard functions at call sites: which functions a call reaches, the guard facts
// they carry onto the call's arguments, and recording them as facts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/narrowing/narrowing_types.hpp"
#include "engine/annotations/function_guard.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing {

using annotations::guard_subject_path;
using annotations::infer_function_guard;

// In the order found; repeats kept.
std::vector<FunctionIndex> guard_call_targets(const AnalysisData& data, const syntax::SyntaxNode& call,
                                              ScopeIndex scope);
// None, or the tables a static name path can denote (possibly none).
std::optional<std::vector<TableIndex>> name_path_tables(const AnalysisData& data, std::span<const std::string> names,
                                                        ScopeIndex scope);
std::optional<std::pair<syntax::SyntaxNode, bool>> unwrap_guard_call(const syntax::AstExpr& expr, bool polarity);
std::vector<BoundGuardFact> guard_facts_of_target(AnalysisContext& ctx, FunctionIndex function,
                                                  const syntax::SyntaxNode& call, bool polarity);
std::vector<BoundGuardFact> guard_facts_of_call(AnalysisContext& ctx, const syntax::SyntaxNode& call,
                                                ScopeIndex scope, bool polarity);
FactLists guard_facts_for_call(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex scope,
                               bool polarity);
void record_guard_call_facts(AnalysisContext& ctx, const syntax::SyntaxNode& call, ScopeIndex lookup_scope,
                             ScopeIndex target_scope, bool polarity, WalkMode mode);

}  // namespace orvane::engine::analysis::narrowing
