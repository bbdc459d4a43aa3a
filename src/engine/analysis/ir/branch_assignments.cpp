// The versions made in an if-chain's branches, from the per-scope logs or by a scan.
#include "engine/analysis/ir/branch_assignments.hpp"

#include <algorithm>

#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {

namespace {

bool is_branch(std::span<const ScopeIndex> branches, ScopeIndex scope) {
  return std::find(branches.begin(), branches.end(), scope) != branches.end();
}

bool counts(const AnalysisContext& ctx, std::span<const ScopeIndex> branches, SymbolIndex symbol,
            std::uint64_t version) {
  return !symbol.is_global() && !is_branch(branches, ctx.symbol(symbol).scope) &&
         !version_is_refinement(ctx, symbol, version);
}

void add(std::vector<BranchAssignments>& out, SymbolIndex symbol, ScopeIndex scope, std::uint64_t version) {
  if (out.empty() || out.back().symbol != symbol) out.push_back(BranchAssignments{symbol, {}});
  out.back().versions.emplace_back(scope, version);
}

}  // namespace

std::vector<BranchAssignments> branch_assignments(const AnalysisContext& ctx, std::span<const ScopeIndex> branches) {
  std::vector<model::VersionKey> made;
  for (ScopeIndex branch : branches)
    ctx.ir_state.scope_versions.for_each(branch, [&](const model::VersionKey& entry) {
      if (counts(ctx, branches, entry.first, entry.second)) made.push_back(entry);
    });
  std::sort(made.begin(), made.end());
  made.erase(std::unique(made.begin(), made.end()), made.end());
  std::vector<BranchAssignments> out;
  // At most one entry per version: growing would move every entry's list along.
  out.reserve(made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    const auto& [symbol, version] = made[i];
    if (out.empty() || out.back().symbol != symbol) {
      // The symbol's run in the sorted list is its whole list: sized once.
      std::size_t run = i + 1;
      while (run < made.size() && made[run].first == symbol) ++run;
      out.push_back(BranchAssignments{symbol, {}});
      out.back().versions.reserve(run - i);
    }
    add(out, symbol, ctx.version(symbol, version).scope, version);
  }
  return out;
}

std::vector<BranchAssignments> branch_assignments_by_scan(const AnalysisContext& ctx,
                                                          std::span<const ScopeIndex> branches) {
  std::vector<BranchAssignments> out;
  for (std::size_t id = 0; id < ctx.symbols.size(); ++id) {
    const SymbolIndex symbol(id);
    if (is_branch(branches, ctx.symbol(symbol).scope)) continue;
    const auto& versions = ctx.symbol(symbol).versions;
    for (std::uint64_t v = 0; v < versions.size(); ++v) {
      if (!is_branch(branches, versions[v].scope) || version_is_refinement(ctx, symbol, v)) continue;
      add(out, symbol, versions[v].scope, v);
    }
  }
  return out;
}

}  // namespace orvane::engine::analysis::ir
