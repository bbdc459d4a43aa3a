// The versions made in an if-chain's branches, from the per-scope logs or by a scan.
#include "engine/analysis/ir/branch_assignments.hpp"

#include <algorithm>

#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {

namespace {

bool is_branch(std::span<const ScopeIndex> branches, ScopeIndex scope) {
  return std::find(branches.begin(), branches.end(), scope) != branches.end();
}

// `sorted` is the branches in id order: a chain can have thousands.
bool counts(const AnalysisContext& ctx, const std::vector<ScopeIndex>& sorted, SymbolIndex symbol,
            std::uint64_t version) {
  return !symbol.is_global() && !std::binary_search(sorted.begin(), sorted.end(), ctx.symbol(symbol).scope) &&
         !version_is_refinement(ctx, symbol, version);
}

void add(BranchAssignmentList& out, SymbolIndex symbol, ScopeIndex scope, std::uint64_t version) {
  if (out.symbols.empty() || out.symbols.back().symbol != symbol)
    out.symbols.push_back(BranchAssignments{symbol, static_cast<std::uint32_t>(out.versions.size()), 0});
  out.versions.emplace_back(scope, version);
  ++out.symbols.back().count;
}

}  // namespace

BranchAssignmentList branch_assignments(const AnalysisContext& ctx, std::span<const ScopeIndex> branches) {
  // Sized from the branches' logs, which hold at least every version kept.
  std::size_t logged = 0;
  for (ScopeIndex branch : branches)
    ctx.ir_state.scope_versions.for_each(branch, [&](const model::VersionKey&) { ++logged; });
  BranchAssignmentList out;
  if (logged == 0) return out;
  std::vector<ScopeIndex> sorted(branches.begin(), branches.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<model::VersionKey> made;
  made.reserve(logged);
  for (ScopeIndex branch : branches)
    ctx.ir_state.scope_versions.for_each(branch, [&](const model::VersionKey& entry) {
      if (counts(ctx, sorted, entry.first, entry.second)) made.push_back(entry);
    });
  std::sort(made.begin(), made.end());
  made.erase(std::unique(made.begin(), made.end()), made.end());
  // At most one symbol per version: both lists are sized once.
  out.symbols.reserve(made.size());
  out.versions.reserve(made.size());
  for (const auto& [symbol, version] : made) add(out, symbol, ctx.version(symbol, version).scope, version);
  return out;
}

BranchAssignmentList branch_assignments_by_scan(const AnalysisContext& ctx, std::span<const ScopeIndex> branches) {
  BranchAssignmentList out;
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
