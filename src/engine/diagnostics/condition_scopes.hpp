// Scope questions of the redundant-condition rules, answered over one file for one rule
// run: the scope at an offset, nesting, loops, scope ranges, and whether every version
// of a variable has the same truthiness.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::diagnostics {

class ConditionScopes {
 public:
  explicit ConditionScopes(const analysis::FileAnalysis& file);

  // Narrowest range holding the offset; of equal widths the later entry.
  std::optional<analysis::ScopeIndex> scope_at(analysis::TextSize offset) const;
  // `inner` is `outer` or lies below it.
  bool inside(analysis::ScopeIndex inner, analysis::ScopeIndex outer) const;
  // The first loop body scope from the scope upwards, the scope itself included.
  std::optional<analysis::ScopeIndex> nearest_loop(analysis::ScopeIndex scope) const;
  // The first range recorded for the scope; with `non_empty`, the first that is not empty.
  std::optional<analysis::ScopeRange> range_of(analysis::ScopeIndex scope, bool non_empty) const;

  // Every version has a resolved type and all are always truthy or all always falsy;
  // `strict` also refuses a version typed with `any` or a type variable.
  bool versions_agree(analysis::SymbolIndex symbol, bool strict) const;

 private:
  const analysis::FileAnalysis& file_;
  const analysis::ScopeLocator* locator_ = nullptr;
  std::unique_ptr<analysis::ScopeLocator> own_locator_;
  // Filled at the first `range_of`: most runs never ask.
  mutable bool ranges_filled_ = false;
  mutable std::unordered_map<analysis::ScopeIndex, analysis::ScopeRange, core::IdHash> first_range_;
  mutable std::unordered_map<analysis::ScopeIndex, analysis::ScopeRange, core::IdHash> first_non_empty_range_;
  mutable std::unordered_map<analysis::SymbolIndex, bool, core::IdHash> agree_[2];
  mutable std::unordered_map<analysis::ScopeIndex, std::optional<analysis::ScopeIndex>, core::IdHash> loops_;
};

}  // namespace orvane::engine::diagnostics
