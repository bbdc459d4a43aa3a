// Seeds are ordered by segment count before the walk, so a table reached both by a root and
// by a longer path keeps the root whatever order the seeds were found in.
#include "engine/analysis/queries/access_paths/file_path_maps.hpp"

#include <algorithm>
#include <string>

#include "engine/analysis/queries/access_paths/table_path_maps.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Leaves `out` unchanged when the type is absent, has no table id, or gives an id already listed.
// Ids stay in the order they were first seen, and file_path_maps pushes its seeds in that order.
void add_table_of(std::vector<TableIndex>& out, const std::optional<core::ValueType>& type) {
  if (!type) return;
  const std::optional<TableIndex> id = table_id_of_type(*type);
  if (id && std::find(out.begin(), out.end(), *id) == out.end()) out.push_back(*id);
}

}  // namespace

bool is_global_symbol(const FileAnalysis& analysis, SymbolIndex symbol) {
  if (symbol.is_global()) return true;
  // Scope 0 alone does not make a symbol global: a `local` declared at file level sits in that
  // scope too, and its entry in local_symbols is what rules it out.
  return analysis.symbol(symbol).scope == ScopeIndex(0) && !analysis.local_symbols.contains(symbol);
}

std::optional<SymbolIndex> store_global(const model::PreResolvedGlobals& store, std::string_view name) {
  const auto it = store.scope0_symbols.find(model::SymbolNameRef::name(name));
  if (it == store.scope0_symbols.end()) return std::nullopt;
  return it->second;
}

std::vector<TableIndex> field_table_ids(const FileAnalysis& analysis, const FieldInfo& field) {
  std::vector<TableIndex> out;
  add_table_of(out, field_display_type(analysis, field));
  add_table_of(out, expr_display_type(analysis, field.value_expr));
  for (const ExprId other : field.other_exprs) add_table_of(out, expr_display_type(analysis, other));
  return out;
}

SharedFieldWrites shared_field_writes(const FileAnalysis& analysis) {
  SharedFieldWrites out;
  for (const auto& [table, fields] : analysis.field_overlay) {
    if (!table.is_global()) continue;
    // The map holds pointers into the analysis's field_overlay, so it must not outlive the
    // analysis or a change to that overlay. Being ordered by table id and then name, it also gives
    // the seeds built from it a fixed order.
    for (const auto& [name, field] : fields) out[table].emplace(name, &field);
  }
  return out;
}

PathMaps file_path_maps(const FileAnalysis& analysis, const TablePathMap& store_map) {
  const model::PreResolvedGlobals& store = analysis.store();
  std::vector<PathSeed> seeds;
  std::vector<TableIndex> namespaces(analysis.addon_namespace_tables.begin(), analysis.addon_namespace_tables.end());
  // Sorting by id gives the namespace seeds a fixed order, whatever order the analysis's container
  // yields them in.
  std::sort(namespaces.begin(), namespaces.end());
  for (const TableIndex t : namespaces) seeds.push_back({t, AccessPath{}});
  for (std::size_t i = 0; i < analysis.tables.size(); ++i) {
    const std::optional<std::string>& name = analysis.tables[i].name;
    if (!name) continue;
    if (const std::optional<PathRoot> root = root_for_table_name(store, *name)) {
      seeds.push_back({TableIndex(i), AccessPath{*root, {}}});
    }
  }
  for (std::size_t i = 0; i < analysis.symbols.size(); ++i) {
    const SymbolIndex id(i);
    const Symbol& symbol = analysis.symbols[i];
    const std::string* name = symbol.name.text();
    if (!name || !is_global_symbol(analysis, id)) continue;
    // Versions are visited one by one because a global assigned twice can hold two different
    // tables, and each of them gets a seed under the same name.
    for (const SymbolVersion& version : symbol.versions) {
      if (!version.resolved) continue;
      const std::optional<TableIndex> t = table_id_of_type(*version.resolved);
      // Store tables are skipped here, and so are tables with a name of their own, which the loop
      // above has already considered.
      if (t && !t->is_global() && !analysis.table(*t).name) seeds.push_back({*t, AccessPath{PathRoot::global(*name), {}}});
    }
  }
  for (const auto& [shared, fields] : shared_field_writes(analysis)) {
    const auto path = store_map.find(shared);
    // A shared table without a path in the store map has nothing to extend, so the fields written
    // into it give no seeds.
    if (path == store_map.end()) continue;
    for (const auto& [name, field] : fields) {
      for (const TableIndex t : field_table_ids(analysis, *field)) {
        if (!t.is_global()) seeds.push_back({t, path_with_segment(path->second, name)});
      }
    }
  }
  // The sort must be stable: seeds with equally many segments keep the order they were pushed in,
  // which is namespaces, named tables, globals, then fields of shared tables.
  std::stable_sort(seeds.begin(), seeds.end(), [](const PathSeed& a, const PathSeed& b) {
    return a.second.segments.size() < b.second.segments.size();
  });
  PathMaps maps;
  maps.store_map = &store_map;
  extend_table_paths(maps.file_map, seeds, analysis);
  return maps;
}

}  // namespace orvane::engine::analysis::queries
