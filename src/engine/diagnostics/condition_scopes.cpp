// Scope relations for the redundant-condition rules; the truthiness agreement of a
// variable is computed once per variable and rule run.
#include "engine/diagnostics/condition_scopes.hpp"

#include "engine/diagnostics/type_relations.hpp"

namespace orvane::engine::diagnostics {

// Uses the scope locator already built for the file when there is one, and otherwise builds its
// own, which `own_locator_` keeps alive behind the raw pointer. `locator_` is therefore set before
// any query, and `scope_at` dereferences it unchecked. The file is held by reference and must
// outlive this object.
ConditionScopes::ConditionScopes(const analysis::FileAnalysis& file) : file_(file) {
  locator_ = analysis::built_scope_locator(file);
  if (!locator_) {
    own_locator_ = std::make_unique<analysis::ScopeLocator>(file);
    locator_ = own_locator_.get();
  }
}

std::optional<analysis::ScopeIndex> ConditionScopes::scope_at(analysis::TextSize offset) const {
  return locator_->at(offset);
}

bool ConditionScopes::inside(analysis::ScopeIndex inner, analysis::ScopeIndex outer) const {
  std::optional<analysis::ScopeIndex> current = inner;
  // Parent links never loop; the bound keeps a broken chain finite.
  for (std::size_t steps = 0; current && steps <= file_.scopes.size() + 1; ++steps) {
    if (*current == outer) return true;
    current = file_.scope(*current).parent;
  }
  return false;
}

// The answer is stored under the starting scope only, not under the parents walked through. "No
// loop above" is stored as well, so a scope outside loops is not walked again.
std::optional<analysis::ScopeIndex> ConditionScopes::nearest_loop(analysis::ScopeIndex scope) const {
  if (const auto it = loops_.find(scope); it != loops_.end()) return it->second;
  std::optional<analysis::ScopeIndex> found;
  std::optional<analysis::ScopeIndex> current = scope;
  for (std::size_t steps = 0; current && steps <= file_.scopes.size() + 1; ++steps) {
    if (file_.scope(*current).is_loop) {
      found = current;
      break;
    }
    current = file_.scope(*current).parent;
  }
  loops_.emplace(scope, found);
  return found;
}

std::optional<analysis::ScopeRange> ConditionScopes::range_of(analysis::ScopeIndex scope, bool non_empty) const {
  // One pass over the ranges fills both maps, and `try_emplace` keeps the earliest entry of each
  // scope. A scope with only empty ranges is missing from the non-empty map and yields nothing
  // there.
  if (!ranges_filled_) {
    ranges_filled_ = true;
    for (const analysis::ScopeRange& range : file_.scope_ranges) {
      first_range_.try_emplace(range.scope, range);
      if (range.end > range.start) first_non_empty_range_.try_emplace(range.scope, range);
    }
  }
  const auto& map = non_empty ? first_non_empty_range_ : first_range_;
  const auto it = map.find(scope);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

bool ConditionScopes::versions_agree(analysis::SymbolIndex symbol, bool strict) const {
  // Strict and lenient answers can differ for one symbol, so each mode has its own memo.
  auto& memo = agree_[strict ? 1 : 0];
  if (const auto it = memo.find(symbol); it != memo.end()) return it->second;
  // Both flags start true and each version can only clear them: one always truthy version beside
  // one always falsy version clears both, giving false. A symbol without versions leaves them set
  // and gives true.
  bool all_truthy = true;
  bool all_falsy = true;
  for (const analysis::SymbolVersion& version : file_.symbol(symbol).versions) {
    if (!version.resolved || (strict && type_contains_any_or_generic(*version.resolved))) {
      all_truthy = all_falsy = false;
      break;
    }
    all_truthy = all_truthy && version.resolved->is_always_truthy();
    all_falsy = all_falsy && version.resolved->is_always_falsy();
  }
  return memo.emplace(symbol, all_truthy || all_falsy).first->second;
}

}  // namespace orvane::engine::diagnostics
