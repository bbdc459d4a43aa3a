// The field and type steps that both table-path maps and the path computations walk.
#include "engine/analysis/queries/access_paths/table_path_steps.hpp"

#include <algorithm>

namespace orvane::engine::analysis::queries {

namespace {

// Counts as a namespace name in any store, even one without namespace tables.
constexpr std::string_view NAMESPACE_GLOBAL = "__addon_ns__";

const model::FieldInfo* own_field(const model::TableInfo& table, std::string_view name) {
  return table.fields.find(name);
}

}  // namespace

// The order matters to callers that let the first entry win: the main table leads, the others
// follow by id without repeats. With addon_table_idx 8 and per-root tables 9, 8 and 3, the result
// is 8, 3, 9.
std::vector<TableIndex> store_namespace_tables(const model::PreResolvedGlobals& store) {
  std::vector<TableIndex> out;
  if (store.addon_table_idx) out.push_back(*store.addon_table_idx);
  std::vector<TableIndex> roots;
  for (const auto& [root, table] : store.addon_tables_by_root) roots.push_back(table);
  std::sort(roots.begin(), roots.end());
  for (const TableIndex t : roots) {
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

bool is_namespace_name(const model::PreResolvedGlobals& store, std::string_view name) {
  if (name == NAMESPACE_GLOBAL) return true;
  for (const TableIndex t : store_namespace_tables(store)) {
    const std::optional<std::string>& own = store.tables.get(t.position()).name;
    if (own && *own == name) return true;
  }
  return false;
}

// The namespace test comes first, so a namespace table whose name is also a stub class still gets
// the namespace root. None means the name must not serve as a root, and store_seeds then skips the
// class.
std::optional<PathRoot> root_for_table_name(const model::PreResolvedGlobals& store, std::string_view name) {
  if (is_namespace_name(store, name)) return PathRoot::namespace_root();
  if (name == "_G") return std::nullopt;
  if (store.stub_class_names.contains(name)) return std::nullopt;
  return PathRoot::named_table(std::string(name));
}

std::optional<TableIndex> table_id_of_type(const core::ValueType& type) {
  switch (type.kind()) {
    case core::TypeKind::Table:
      return type.table_index();
    case core::TypeKind::OpaqueAlias:
      return table_id_of_type(type.inner());
    case core::TypeKind::Union: {
      const core::ValueType* only = nullptr;
      // A union counts only when exactly one member is not nil: `T | nil` gives the table of `T`,
      // while `T | U` and a union of nils give none.
      for (const core::ValueType& member : type.members()) {
        if (member.kind() == core::TypeKind::Nil) continue;
        if (only) return std::nullopt;
        only = &member;
      }
      return only ? table_id_of_type(*only) : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// The path is taken by value, so the caller's copy stays unchanged and sibling fields can extend
// the same parent path.
AccessPath path_with_segment(AccessPath path, std::string_view segment) {
  path.segments.emplace_back(segment);
  return path;
}

// `table` must be a shared id, because its position indexes the store. A field is looked up on the
// table itself, then on its shared parents in order, then on `extends`, one level deep. The first
// field found decides, even when it leads to no table.
std::optional<TableIndex> shared_field_table_id(const model::PreResolvedGlobals& store, TableIndex table,
                                                std::string_view name) {
  const model::TableInfo& info = store.tables.get(table.position());
  std::optional<core::ValueType> type;
  if (name == model::ELEMENT_SEGMENT) {
    if (!info.value_type) return std::nullopt;
    type = info.value_type;
  } else {
    const model::FieldInfo* field = own_field(info, name);
    for (std::size_t i = 0; !field && i < info.parents.size(); ++i) {
      if (!info.parents[i].is_global()) continue;
      field = own_field(store.tables.get(info.parents[i].position()), name);
    }
    if (!field && info.extends && info.extends->is_global()) {
      field = own_field(store.tables.get(info.extends->position()), name);
    }
    if (!field) return std::nullopt;
    // A type on the field settles the matter: if it holds no table the result is none, and the
    // value expression is not consulted.
    if (field->ty) {
      type = field->ty;
    } else if (field->value_expr.is_global()) {
      const model::Expr& value = store.exprs.get(field->value_expr.position());
      if (const auto* constant = value.as<model::Expr::Constant>()) {
        type = constant->type;
      } else if (const auto* ctor = value.as<model::Expr::TableConstructor>()) {
        type = core::ValueType::table(ctor->table);
      }
    }
  }
  if (!type) return std::nullopt;
  const std::optional<TableIndex> id = table_id_of_type(*type);
  // Callers use the result to index the store again, so an id local to a file is rejected.
  if (!id || !id->is_global()) return std::nullopt;
  return id;
}

// Finds the newest version that has a table, which need not be the newest version: with versions
// resolved to table 4, then a number, then nothing, the result is 4.
std::optional<TableIndex> newest_version_table(const model::Symbol& symbol) {
  for (auto it = symbol.versions.rbegin(); it != symbol.versions.rend(); ++it) {
    if (!it->resolved) continue;
    if (const std::optional<TableIndex> id = table_id_of_type(*it->resolved)) return id;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
