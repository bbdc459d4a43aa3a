// The set-up before the first iteration: cross-file facts brought in, the memo
// sized, declared returns seeded and the three work lists built.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/resolve/work_list_sources.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

// Inside a deferred analysis, shared function ids of this file become its own.
void remap_function_ids(AnalysisContext& ctx) {
  const ResolveHooks& hooks = hooks_of(ctx);
  if (!hooks.deferred_context_active()) return;
  ctx.deferred.own_function_for_shared = hooks.file_index_ids_for_path(ctx);
}

// Fields whose shared value other files write get a constant of the cross-file type.
void seed_deferred_field_values(AnalysisContext& ctx) {
  const auto& deferred = ctx.store().deferred_value_exprs;
  if (deferred.empty()) return;
  std::vector<std::pair<ExprId, std::vector<ExprId>>> found;
  const auto collect = [&](const FieldMap& fields) {
    for (const auto& [name, field] : fields)
      if (field.value_expr.is_global() && deferred.contains(field.value_expr))
        found.emplace_back(field.value_expr, field.other_exprs);
  };
  for (std::size_t t = 0; t < ctx.tables.size(); ++t) collect(ctx.tables[t].fields);
  std::vector<TableIndex> overlay_tables;
  for (const auto& [table, fields] : ctx.field_overlay) overlay_tables.push_back(table);
  std::sort(overlay_tables.begin(), overlay_tables.end());
  for (TableIndex table : overlay_tables) collect(ctx.field_overlay.at(table));
  for (const auto& [shared, further] : found) seed_shared_value(ctx, shared, further);
}

// Shared globals that other files write, read here: their cross-file types are asked once.
void seed_deferred_globals(AnalysisContext& ctx) {
  const PreResolvedGlobals& store = ctx.store();
  if (store.deferred_global_writers.empty() && store.deferred_global_keys.empty()) return;
  std::vector<SymbolIndex> globals;
  for (std::size_t e = 0; e < ctx.exprs.size(); ++e) {
    const auto* ref = ctx.exprs[e].as<Expr::SymbolRef>();
    if (!ref || !ref->symbol.is_global()) continue;
    if (store.deferred_global_writers.contains(ref->symbol) || store.deferred_global_keys.contains(ref->symbol))
      globals.push_back(ref->symbol);
  }
  std::sort(globals.begin(), globals.end());
  globals.erase(std::unique(globals.begin(), globals.end()), globals.end());
  const ResolveHooks& hooks = hooks_of(ctx);
  for (SymbolIndex global : globals) hooks.seed_deferred_global_type(ctx, global);
}

// A return slot without a type yet starts from its declared type.
void seed_declared_returns(AnalysisContext& ctx) {
  for (std::size_t f = 0; f < ctx.functions.size(); ++f) {
    const Function& function = ctx.functions[f];
    for (std::size_t i = 0; i < function.return_annotations.size(); ++i) {
      const std::optional<SymbolIndex> slot =
          lookup_name(ctx, SymbolNameRef::function_ret(FunctionIndex(f), i), function.scope);
      if (!slot || slot->is_global()) continue;
      Symbol& symbol = ctx.symbol_mut(*slot);
      if (symbol.versions.empty() || symbol.versions.front().resolved) continue;
      symbol.versions.front().resolved = function.return_annotations[i];
    }
  }
}

WorkLists build_work_lists(AnalysisContext& ctx) {
  WorkLists lists;
  for (std::size_t s = 0; s < ctx.symbols.size(); ++s) {
    const Symbol& symbol = ctx.symbols[s];
    for (std::size_t v = 0; v < symbol.versions.size(); ++v) {
      const SymbolVersion& version = symbol.versions[v];
      if (version.source && !version.resolved) lists.pending_versions.emplace_back(SymbolIndex(s), v);
    }
  }
  const IdSet<ExprId> sources = version_sources(ctx);
  lists.pending_calls = calls_without_version(ctx, sources);
  lists.pending_field_values = collect_field_value_exprs(ctx, sources);
  lists.initial_function_count = ctx.functions.size();
  return lists;
}

}  // namespace

WorkLists set_up_resolution(AnalysisContext& ctx) {
  remap_function_ids(ctx);
  if (!ctx.store().class_writer_files.empty() && ctx.current_path) seed_cross_file_class_fields(ctx);
  seed_deferred_field_values(ctx);
  // After the steps that append constants, so they get memo entries.
  size_memo(ctx);
  reset_appended_shared_fields(ctx);
  const IdSet<TableIndex> keyed_tables = build_table_append_index(ctx);
  index_tables_passed_to_calls(ctx, keyed_tables);
  seed_deferred_globals(ctx);
  seed_declared_returns(ctx);
  return build_work_lists(ctx);
}

}  // namespace orvane::engine::analysis::resolve
