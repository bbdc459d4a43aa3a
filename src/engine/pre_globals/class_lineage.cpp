// Class lineage and inherited fields.
#include "engine/pre_globals/class_lineage.hpp"

#include <algorithm>
#include <utility>

#include "engine/annotations/external_global.hpp"

namespace orvane::engine::pre_globals {

namespace {

bool lists_table(const std::vector<TableIndex>& list, TableIndex id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// An untyped, `any` or id-less table field type stands in for a missing declaration.
bool is_loose_field_type(const std::optional<core::ValueType>& type) {
  if (!type) return true;
  if (type->kind() == core::TypeKind::Any) return true;
  return type->kind() == core::TypeKind::Table && !type->table_index();
}

}  // namespace

std::vector<TableIndex> table_lineage(const Tables& tables, TableIndex table) {
  std::vector<TableIndex> out{table};
  for (TableIndex parent : table_at(tables, table).parents)
    if (!lists_table(out, parent)) out.push_back(parent);
  return out;
}

const model::FieldInfo* find_inherited_field(const Tables& tables, const DeclaredClassFields& declared_class_fields,
                                             std::span<const TableIndex> ids, std::string_view name) {
  for (TableIndex id : ids) {
    const model::TableInfo& table = table_at(tables, id);
    const model::FieldInfo* field = table.fields.find(name);
    if (!field) continue;
    if (table.name && !declared_class_fields.empty()) {
      auto declared = declared_class_fields.find(*table.name);
      if (declared != declared_class_fields.end() && declared->second.contains(name)) return field;
    }
    if (is_loose_field_type(field->ty)) return nullptr;
    return field;
  }
  return nullptr;
}

bool inherits_field(const Tables& tables, const DeclaredClassFields& declared_class_fields, TableIndex table,
                    std::string_view name) {
  const model::TableInfo& info = table_at(tables, table);
  if (info.fields.contains(name)) return false;
  if (info.parents.empty() || !info.name) return false;
  const model::TableInfo& first = table_at(tables, info.parents.front());
  if (!first.name || *first.name != *info.name) return false;
  return find_inherited_field(tables, declared_class_fields, info.parents, name) != nullptr;
}

void mark_declared_class_tables(Tables& tables, const ClassMap& classes,
                                std::span<const annotations::ClassDeclaration> declarations) {
  if (declarations.empty() || classes.empty()) return;
  for (const annotations::ClassDeclaration& d : declarations) {
    if (d.name_list_a.empty()) continue;
    std::optional<TableIndex> table = table_named(classes, d.name);
    if (!table || table_at(tables, *table).open_fields) continue;
    table_mut(tables, *table).open_fields = true;
  }
}

void link_class_mixins(Tables& tables, const ClassMap& classes, const NamedTables& global_tables,
                       const annotations::GlobalLists& globals) {
  struct Entry {
    TableIndex table;
    std::vector<TableIndex> mixins;
  };
  std::vector<Entry> entries;
  for (const annotations::ExternalGlobal& g : globals) {
    if (g.working().mixins.empty() || classes.empty()) continue;
    std::optional<TableIndex> table = table_named(classes, g.name);
    if (!table) continue;
    if (!table_at(tables, *table).open_fields) table_mut(tables, *table).open_fields = true;
    Entry entry{*table, {}};
    for (auto it = g.working().mixins.rbegin(); it != g.working().mixins.rend(); ++it) {
      std::optional<TableIndex> mixin = table_named(classes, *it);
      if (!mixin) mixin = table_named(global_tables, *it);
      if (mixin && *mixin != *table) entry.mixins.push_back(*mixin);
    }
    if (!entry.mixins.empty()) entries.push_back(std::move(entry));
  }

  // Each class's parents as a set beside its list, so a pass costs what it adds.
  model::IdMap<TableIndex, model::IdSet<TableIndex>> held;
  for (const Entry& entry : entries) {
    auto [set, inserted] = held.try_emplace(entry.table);
    if (!inserted) continue;
    const std::vector<TableIndex>& parents = table_at(tables, entry.table).parents;
    set->second.insert(parents.begin(), parents.end());
  }
  auto append = [&](std::size_t e, TableIndex parent) {
    if (!held[entries[e].table].insert(parent).second) return false;
    table_mut(tables, entries[e].table).parents.push_back(parent);
    return true;
  };
  const std::size_t max_passes = entries.size() + 2;
  bool changed = true;
  for (std::size_t pass = 0; changed && pass < max_passes; ++pass) {
    changed = false;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      for (TableIndex mixin : entries[e].mixins) {
        changed |= append(e, mixin);
        const std::vector<TableIndex> inherited = table_at(tables, mixin).parents;
        for (TableIndex x : inherited)
          if (x != entries[e].table) changed |= append(e, x);
      }
    }
  }

  for (const Entry& entry : entries) {
    const std::vector<TableIndex>& old = table_at(tables, entry.table).parents;
    std::vector<TableIndex> ordered;
    ordered.reserve(old.size());
    for (TableIndex mixin : entry.mixins)
      if (lists_table(old, mixin) && !lists_table(ordered, mixin)) ordered.push_back(mixin);
    for (TableIndex id : old)
      if (!lists_table(ordered, id)) ordered.push_back(id);
    if (ordered != old) table_mut(tables, entry.table).parents = std::move(ordered);
  }
}

}  // namespace orvane::engine::pre_globals
