// The versions an if-chain's branches made of symbols declared outside them: the
// input of the symbol join after the chain.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// One symbol and where its run of (branch scope, version) pairs, in version order,
// lies in the list's `versions`.
struct BranchAssignments {
  SymbolIndex symbol;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const BranchAssignments&, const BranchAssignments&) = default;
};

// All symbols' runs in one list: a join allocates per list, not per symbol.
struct BranchAssignmentList {
  std::vector<BranchAssignments> symbols;
  std::vector<std::pair<ScopeIndex, std::uint64_t>> versions;
  std::span<const std::pair<ScopeIndex, std::uint64_t>> versions_of(const BranchAssignments& entry) const {
    return std::span(versions).subspan(entry.first, entry.count);
  }
  friend bool operator==(const BranchAssignmentList&, const BranchAssignmentList&) = default;
};

// For every file symbol not declared in one of `branches`, in symbol-id order: its
// versions whose scope is exactly one of `branches` and that assign rather than
// refine. Read from the per-scope version logs, so a join costs what its branches
// changed, not the number of symbols.
BranchAssignmentList branch_assignments(const AnalysisContext& ctx, std::span<const ScopeIndex> branches);

// The same answer from a walk over every symbol and version; kept to check the log
// against.
BranchAssignmentList branch_assignments_by_scan(const AnalysisContext& ctx, std::span<const ScopeIndex> branches);

}  // namespace orvane::engine::analysis::ir
