// Least answers of the flavor walks and guard functions until they are built.
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {
// The unnamed namespace gives this helper internal linkage, so another source file can define its
// own `defaults()` without a clash at link time.
const ir::NarrowingHooks& defaults() { return *ir::default_narrowing_hooks(); }
}  // namespace

std::optional<core::FlavorSet> flavor_set_of_test(AnalysisContext&, const AstExpr&, ScopeIndex) {
  return std::nullopt;
}
// Returns false without recording anything in the context, whichever scopes or branch flag are
// given.
bool record_flavor_condition(AnalysisContext&, const AstExpr&, ScopeIndex, ScopeIndex, bool) { return false; }
// The last parameter is a reference that stays unmodified, so the set the caller passed in stands
// as the result.
void and_chain_flavor_set(AnalysisContext&, const AstExpr&, ScopeIndex, core::FlavorSet&) {}
// The first nonzero set wins and the sets are never merged: file flavors 1 with configured flavors
// 2 give 1, and file flavors 0 with configured flavors 2 give 2. Scope and position play no part,
// so the answer is the same throughout a file.
core::FlavorSet flavors_in_force(const AnalysisData& data, ScopeIndex, TextSize) {
  if (data.file_flavors.bits() != 0) return data.file_flavors;
  if (data.configured_flavors.bits() != 0) return data.configured_flavors;
  // Taken only when both sets are zero. 7 sets the three lowest bits, so callers get a nonempty
  // set here too.
  return core::FlavorSet(7);
}
// `value` is taken by value and moved on, which avoids a second copy; all the bytes are handed
// over unchanged, and the hooks decide the new one.
std::uint8_t find_flavor_guard(AnalysisContext& ctx, SymbolIndex symbol, std::uint8_t current, std::uint8_t guard_flag,
                               std::optional<AstExpr> value, std::uint8_t callee_byte) {
  return defaults().find_flavor_guard(ctx, symbol, current, guard_flag, std::move(value), callee_byte);
}
std::uint8_t update_field_flavor_flag(AnalysisContext& ctx, TableIndex table, std::string_view field,
                                      std::uint8_t current, std::uint8_t statement_flag,
                                      std::optional<AstExpr> value) {
  return defaults().update_field_flavor_flag(ctx, table, field, current, statement_flag, std::move(value));
}
// Unknown keeps both outcomes open, so no branch can be ruled out on the strength of this answer.
FlavorTruth static_flavor_truth(AnalysisContext&, const AstExpr&, ScopeIndex) { return FlavorTruth::Unknown; }
// Calls the hooks' and_chain_flavor_set, not the function of that name above, which would leave
// its set argument as it was.
core::FlavorSet cached_and_chain_flavor_set(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return defaults().and_chain_flavor_set(ctx, condition, scope);
}

std::vector<FunctionIndex> guard_call_targets(const AnalysisData& data, const SyntaxNode& call, ScopeIndex scope) {
  return defaults().guard_call_targets(data, call, scope);
}
std::optional<std::vector<TableIndex>> name_path_tables(const AnalysisData&, std::span<const std::string>,
                                                        ScopeIndex) {
  return std::nullopt;
}
std::optional<std::pair<SyntaxNode, bool>> unwrap_guard_call(const AstExpr&, bool) { return std::nullopt; }
std::vector<BoundGuardFact> guard_facts_of_target(AnalysisContext&, FunctionIndex, const SyntaxNode&, bool) {
  return {};
}
std::vector<BoundGuardFact> guard_facts_of_call(AnalysisContext&, const SyntaxNode&, ScopeIndex, bool) { return {}; }
// `polarity` is forwarded as given. The result comes from the hooks alone and is not built from
// guard_facts_of_call, whose list is always empty.
FactLists guard_facts_for_call(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope, bool polarity) {
  return defaults().guard_facts_for_call(ctx, condition, scope, polarity);
}
void record_guard_call_facts(AnalysisContext&, const SyntaxNode&, ScopeIndex, ScopeIndex, bool, WalkMode) {}

}  // namespace orvane::engine::analysis::narrowing
