// The versions an if-chain's branches made of symbols declared outside them: the
// input of the symbol join after the chain.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// One symbol with its (branch scope, version) pairs in version order.
struct BranchAssignments {
  SymbolIndex symbol;
  std::vector<std::pair<ScopeIndex, std::uint64_t>> versions;
  friend bool operator==(const BranchAssignments&, const BranchAssignments&) = default;
};

// For every file symbol not declared in one of `branches`, in symbol-id order: its
// versions whose scope is exactly one of `branches` and that assign rather than
// refine. Read from the per-scope version logs, so a join costs what its branches
// changed, not the number of symbols.
std::vector<BranchAssignments> branch_assignments(const AnalysisContext& ctx, std::span<const ScopeIndex> branches);

// The same answer from a walk over every symbol and version; kept to check the log
// against.
std::vector<BranchAssignments> branch_assignments_by_scan(const AnalysisContext& ctx,
                                                          std::span<const ScopeIndex> branches);

}  // namespace orvane::engine::analysis::ir
