// Whether an expression's value may be nil at run time although its type need not say
// so: optional or unguaranteed field reads, missing map keys, unannotated parameters and
// similar sources the type alone cannot be trusted for.
#pragma once

#include <unordered_map>

#include "core/ids.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::diagnostics {

// Answers for `and`/`or` expressions, kept across the questions of one rule run.
using MayBeNilMemo = std::unordered_map<analysis::ExprId, bool, core::IdHash>;

bool expr_may_be_nil_cached(MayBeNilMemo& memo, const analysis::FileAnalysis& file, analysis::ExprId expr);

// The expression under its SameAs, non-nil, truthy, falsy and class-narrowing wrappers.
analysis::ExprId walk_wrappers(const analysis::FileAnalysis& file, analysis::ExprId expr);

// expr_may_be_nil_cached with a fresh memo.
bool expr_may_be_nil(const analysis::FileAnalysis& file, analysis::ExprId expr);

}  // namespace orvane::engine::diagnostics
