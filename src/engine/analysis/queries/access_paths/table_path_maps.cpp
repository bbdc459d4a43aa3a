// Both maps are breadth first from every seed at once, with children in segment byte order,
// so a table's path is a shortest one and never depends on hash order; a table already in
// the map is never entered again, which ends cycles.
#include "engine/analysis/queries/access_paths/table_path_maps.hpp"

#include <algorithm>
#include <deque>
#include <string>

#include "engine/analysis/queries/access_paths/file_path_maps.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using Child = std::pair<std::string, TableIndex>;

// Seed order is priority: with (7, `A`) before (7, `B`), table 7 keeps path `A` and is queued
// once. A table that was in the map beforehand is not queued either, so its children are not
// walked again from here.
void insert_seeds(TablePathMap& map, std::deque<TableIndex>& queue, const std::vector<PathSeed>& seeds) {
  for (const auto& [table, path] : seeds) {
    if (map.emplace(table, path).second) queue.push_back(table);
  }
}

// Each queued table already has its path in the map, which is what lets map.at succeed; keep the
// emplace and the push together. The queue must stay first in, first out, or longer paths could
// claim a table before shorter ones.
template <class ChildrenOf, class IsNamed>
void walk(TablePathMap& map, std::deque<TableIndex>& queue, ChildrenOf children_of, IsNamed is_named) {
  while (!queue.empty()) {
    const TableIndex table = queue.front();
    queue.pop_front();
    const AccessPath path = map.at(table);
    std::vector<Child> children = children_of(table);
    std::stable_sort(children.begin(), children.end());
    for (const auto& [segment, child] : children) {
      // A named table gets a path only as a seed, not through a field that happens to hold it. For
      // an unnamed one the first segment wins: if fields `a` and `b` both hold table 5, it is
      // filed under `a`.
      if (map.contains(child) || is_named(child)) continue;
      map.emplace(child, path_with_segment(path, segment));
      queue.push_back(child);
    }
  }
}

// Lists seeds from strongest to weakest claim, since insert_seeds keeps the first path of a table:
// namespace tables, then classes, then globals. Classes and globals are sorted by name, so a table
// held by globals `A` and `B` gets the path of `A`.
std::vector<PathSeed> store_seeds(const model::PreResolvedGlobals& store) {
  std::vector<PathSeed> seeds;
  for (const TableIndex t : store_namespace_tables(store)) seeds.push_back({t, AccessPath{}});
  std::vector<std::pair<std::string, TableIndex>> classes(store.classes.begin(), store.classes.end());
  std::sort(classes.begin(), classes.end());
  for (const auto& [name, table] : classes) {
    if (const std::optional<PathRoot> root = root_for_table_name(store, name)) seeds.push_back({table, {*root, {}}});
  }
  std::vector<std::pair<std::string, SymbolIndex>> globals;
  for (const auto& [key, symbol] : store.scope0_symbols) {
    if (const std::string* name = key.text()) globals.emplace_back(*name, symbol);
  }
  std::sort(globals.begin(), globals.end());
  for (const auto& [name, symbol] : globals) {
    const AccessPath global{PathRoot::global(name), {}};
    // One global can seed two tables with the same path: the unnamed shared table of its newest
    // table-typed version, and the table recorded for the symbol in symbol_name_ids, which may be
    // named.
    if (const std::optional<TableIndex> t = newest_version_table(store.symbols.get(symbol.position()))) {
      if (t->is_global() && !store.tables.get(t->position()).name) seeds.push_back({*t, global});
    }
    if (const auto it = store.symbol_name_ids.find(symbol); it != store.symbol_name_ids.end()) {
      seeds.push_back({it->second, global});
    }
  }
  return seeds;
}

}  // namespace

TablePathMap shared_table_paths(const model::PreResolvedGlobals& store) {
  TablePathMap map;
  std::deque<TableIndex> queue;
  insert_seeds(map, queue, store_seeds(store));
  const auto children_of = [&](TableIndex table) {
    std::vector<Child> out;
    // Names come from the table's own fields, so fields that exist only on a parent add no child
    // here, although shared_field_table_id would find them when asked by name.
    for (const auto& [name, field] : store.tables.get(table.position()).fields) {
      if (const auto child = shared_field_table_id(store, table, name)) out.emplace_back(name, *child);
    }
    if (const auto child = shared_field_table_id(store, table, model::ELEMENT_SEGMENT)) {
      out.emplace_back(model::ELEMENT_SEGMENT, *child);
    }
    return out;
  };
  const auto is_named = [&](TableIndex table) { return store.tables.get(table.position()).name.has_value(); };
  walk(map, queue, children_of, is_named);
  return map;
}

// The map is computed once, so changes made to the store after the first call do not show up in
// it.
const TablePathMap& store_table_paths(const model::PreResolvedGlobals& store) {
  return store.store_table_paths.get_or_init([&] { return shared_table_paths(store); });
}

void extend_table_paths(TablePathMap& map, const std::vector<PathSeed>& seeds, const FileAnalysis& analysis) {
  std::deque<TableIndex> queue;
  insert_seeds(map, queue, seeds);
  const auto children_of = [&](TableIndex table) {
    std::vector<Child> out;
    // Shared tables are leaves: a shared seed keeps its path in the map, but its fields are not
    // walked, and the erase below drops shared children. The walk thus stays within the file's own
    // tables.
    if (table.is_global()) return out;
    const TableInfo& info = analysis.table(table);
    for (const auto& [name, field] : info.fields) {
      // A field may hold several tables, and each unnamed one not yet in the map gets the same
      // path.
      for (const TableIndex t : field_table_ids(analysis, field)) out.emplace_back(name, t);
    }
    if (info.value_type) {
      if (const auto t = table_id_of_type(*info.value_type)) out.emplace_back(model::ELEMENT_SEGMENT, *t);
    }
    std::erase_if(out, [](const Child& c) { return c.second.is_global(); });
    return out;
  };
  const auto is_named = [&](TableIndex table) { return analysis.table(table).name.has_value(); };
  walk(map, queue, children_of, is_named);
}

}  // namespace orvane::engine::analysis::queries
