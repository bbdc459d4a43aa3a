// resolve_expr: the type of one IR expression on demand, with the work and depth
// limits, the fast paths, the memo, the cycle guard and the iterative walk of long
// call chains; resolve_expr_uncached holds one rule per Expr variant.
#pragma once

#include <cstdint>
#include <optional>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

inline constexpr std::uint64_t RESOLVE_WORK_LIMIT = 2'000'000;
inline constexpr std::uint64_t RESOLVE_DEPTH_LIMIT = 20'000;
// A call chain of this many links near the top of a resolution is walked iteratively.
inline constexpr std::size_t LONG_CHAIN_LINKS = 40;

// No type (an empty optional) means "not now": unsettled, on a cycle or cut by a limit.
std::optional<core::ValueType> resolve_expr(AnalysisContext& ctx, ExprId id);
std::optional<core::ValueType> resolve_expr_uncached(AnalysisContext& ctx, ExprId id);

// True once the file's work limit is spent.
bool work_limit_reached(const AnalysisContext& ctx);

// ---- the memo
// Sizes the memo and the cycle flags to the file's own expressions (the set-up).
void size_memo(AnalysisContext& ctx);
// The memoised type of an own expression, or nullptr; valid until the memo changes.
const core::ValueType* memo_type(const AnalysisContext& ctx, ExprId id);
// Stores a type for an id that has a memo entry; other ids are ignored.
void set_memo(AnalysisContext& ctx, ExprId id, core::ValueType type);
// Forgets one entry.
void forget(AnalysisContext& ctx, ExprId id);
// Empties the whole memo in constant time.
void clear_all(AnalysisContext& ctx);
// A rule read a version that has a source but no type yet: results of the
// resolutions now running are not memoised.
void note_unresolved_read(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::resolve
