// After the walk: captured-local merges and queued links to store tables.
#include "engine/analysis/ir/after_walk.hpp"

#include <algorithm>

#include "engine/analysis/ir/table_merging.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {
namespace {

// The start offset of the function whose body holds the scope; none at file level.
std::optional<TextSize> enclosing_function_start(const AnalysisContext& ctx, ScopeIndex scope) {
  const auto& starts = ctx.ir_state.scope_start_offsets;
  std::optional<ScopeIndex> current = scope;
  while (current) {
    if (auto it = starts.find(*current); it != starts.end()) return it->second;
    current = ctx.scope(*current).parent;
  }
  return std::nullopt;
}

bool is_redeclared(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version) {
  return ctx.marked_versions.contains({symbol, version});
}

void widen_entry_version(AnalysisContext& ctx, std::pair<SymbolIndex, std::uint64_t> key) {
  const auto [symbol, entry] = key;
  const EntryVersionSource source = ctx.ir_state.entry_version_sources.at(key);
  const std::uint64_t v = source.outer_version;
  const Symbol& s = ctx.symbols[symbol.value()];

  const std::uint64_t d = latest_marked_version(ctx, symbol, v);
  std::uint64_t end = s.versions.size();
  if (v + 1 < end && !ctx.marked_versions.empty()) {
    for (std::uint64_t w = v + 1; w < end; ++w) {
      if (is_redeclared(ctx, symbol, w)) {
        end = w;
        break;
      }
    }
  }
  const bool unset = version_is_nil(ctx, symbol, v);
  bool flag = false;
  if (v == d && unset) {
    flag = true;
  } else if (auto outer = ctx.ir_state.entry_version_sources.find({symbol, v});
             outer != ctx.ir_state.entry_version_sources.end()) {
    flag = outer->second.flag;
  }

  const std::optional<TextSize> declaring = enclosing_function_start(ctx, s.scope);
  std::optional<TextSize> body_start;
  if (auto it = ctx.ir_state.scope_start_offsets.find(source.scope); it != ctx.ir_state.scope_start_offsets.end()) {
    body_start = it->second;
  }
  const std::uint32_t body_order = ctx.scope(source.scope).version_mark;

  std::vector<ExprId> taken;
  IdSet<ExprId> seen;
  for (std::uint64_t i = d; i < end; ++i) {
    const SymbolVersion& version = ctx.symbols[symbol.value()].versions[i];
    if (!version.source || !version_assigns_value(ctx, symbol, i)) continue;
    const bool later = version.order >= body_order;
    const bool same = enclosing_function_start(ctx, version.scope) == declaring;
    const bool inside = body_start && version.def.start <= *body_start && *body_start < version.def.end;
    if (!((later || !same) && (unset || !body_start || !inside))) continue;
    if (seen.insert(*version.source).second) taken.push_back(*version.source);
  }

  if (!taken.empty()) {
    if (!flag) taken.insert(taken.begin(), ctx.push_expr(Expr::SymbolRef{symbol, v}));
    ctx.expr_mut(source.reference) = Expr::BranchMerge{std::move(taken)};
    ctx.merge_exprs.insert(source.reference);
  }
  ctx.ir_state.entry_version_sources.at(key).flag = flag;
}

void merge_captured_locals(AnalysisContext& ctx) {
  const auto& sources = ctx.ir_state.entry_version_sources;
  if (sources.empty()) return;
  std::vector<std::pair<SymbolIndex, std::uint64_t>> keys;
  keys.reserve(sources.size());
  for (const auto& [key, _] : sources) keys.push_back(key);
  // Enclosing functions' entry versions have lower indices than nested ones: sorted, they come first.
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return a.first.value() != b.first.value() ? a.first.value() < b.first.value() : a.second < b.second;
  });
  for (const auto& key : keys) widen_entry_version(ctx, key);
}

void apply_pending_stub_links(AnalysisContext& ctx) {
  auto links = std::exchange(ctx.ir_state.pending_stub_links, {});
  for (const auto& [stub, value] : links) link_local_table_to_shared(ctx, stub, value, 0, false, false);
}

}  // namespace

void after_walk(AnalysisContext& ctx) {
  merge_captured_locals(ctx);
  apply_pending_stub_links(ctx);
}

}  // namespace orvane::engine::analysis::ir
