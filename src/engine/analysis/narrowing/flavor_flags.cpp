// The flavor-guard bytes of symbols and fields after an assignment.
#include "engine/analysis/narrowing/flavor_conditions.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// Zero stands for a missing value, a value that is no flavor test and a test with an empty set
// alike; both callers read it as nothing recognised.
std::uint8_t recognised_bits(const std::optional<syntax::AstExpr>& value) {
  if (!value) return 0;
  const std::optional<core::FlavorSet> set = flavor_test_set(*value);
  return set ? set->bits() : 0;
}

}  // namespace

// A flag inferred from an assigned test or flagged call lasts until the next assignment without a
// flavor; a flag from the statement's annotation survives plain assignments.
std::uint8_t find_flavor_guard(AnalysisContext& ctx, SymbolIndex symbol, std::uint8_t current,
                               std::uint8_t guard_flag, std::optional<syntax::AstExpr> value,
                               std::uint8_t callee_byte) {
  model::IdSet<SymbolIndex>& inferred = ctx.narrowing_state.flavor_inferred_symbols;
  // Read before the set changes below: an inferred byte counts as 0 from here on, so only a byte
  // that was not inferred can be carried over.
  const std::uint8_t old = inferred.contains(symbol) ? 0 : current;
  // The order of precedence is the statement's flag, the callee's byte, a test in the value, then
  // the old byte. With current 2 and none of the first three, the result is 0 if the 2 was
  // inferred and 2 if it was not.
  std::uint8_t result = guard_flag != 0 ? guard_flag : callee_byte;
  if (result == 0) {
    if (const std::uint8_t tested = recognised_bits(value); tested != 0) {
      inferred.insert(symbol);
      return tested;
    }
    result = old;
  }
  if (guard_flag == 0 && callee_byte != 0) {
    inferred.insert(symbol);
  } else {
    // Reached with a statement flag or a carried-over byte; the mark must go, or the next plain
    // assignment would drop that byte.
    inferred.erase(symbol);
  }
  return result;
}

std::uint8_t update_field_flavor_flag(AnalysisContext& ctx, TableIndex table, std::string_view field,
                                      std::uint8_t current, std::uint8_t statement_flag,
                                      std::optional<syntax::AstExpr> value) {
  model::IdMap<TableIndex, model::StringSet>& inferred_fields = ctx.narrowing_state.flavor_inferred_fields;
  const auto names = inferred_fields.find(table);
  const bool inferred = names != inferred_fields.end() && names->second.contains(field);
  std::uint8_t annotated = statement_flag;
  if (annotated == 0) {
    if (const std::uint8_t tested = recognised_bits(value); tested != 0) {
      // The insertion may invalidate `names`, which is not used again on this path.
      if (!inferred) inferred_fields[table].emplace(field);
      return tested;
    }
    annotated = inferred ? 0 : current;
  }
  if (inferred) {
    // `inferred` guarantees that both the table's entry and the field exist, and nothing was
    // inserted since the lookup, so the iterators are valid.
    names->second.erase(names->second.find(field));
    // Tables without inferred fields keep no entry in the map.
    if (names->second.empty()) inferred_fields.erase(names);
  }
  return annotated;
}

}  // namespace orvane::engine::analysis::narrowing
