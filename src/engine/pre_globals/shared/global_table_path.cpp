// Global table path resolution.
#include "engine/pre_globals/shared/global_table_path.hpp"

#include "engine/pre_globals/scanned_globals.hpp"

namespace orvane::engine::pre_globals::shared {

namespace {

// Finds a table by choosing a root for the global name and then following field names one table at
// a time. Each step asks the path cache first and the current table's fields second, and a step
// that finds no table ends the walk with none.
std::optional<TableIndex> root_of(const GlobalStoreView& view, std::string_view name) {
  if (name == "__addon_ns__") return view.addon_table;
  // A stub's file-scope name yields none even when one of the table maps below has it.
  if (view.stub_file_scope_symbols && !view.stub_file_scope_symbols->empty() &&
      view.stub_file_scope_symbols->contains(model::SymbolNameRef::name(name)))
    return std::nullopt;
  if (std::optional<TableIndex> named = table_named(view.named_tables, name)) return named;
  return table_named(view.fallback_named_tables, name);
}

}  // namespace

std::optional<TableIndex> resolve_global_table_path(const GlobalStoreView& view, std::string_view name,
                                                    std::span<const std::string> path) {
  std::optional<TableIndex> current = root_of(view, name);
  if (!current || path.empty()) return current;
  // Holds the dotted prefix used as cache key: for root `A` and path `b`, `c` the lookups are
  // (`A`, `b`), then (`A.b`, `c`).
  std::string text(name);
  for (const std::string& field_name : path) {
    auto cached = view.path_tables.empty() ? view.path_tables.end() : view.path_tables.find(NamePair{text, field_name});
    if (cached != view.path_tables.end()) {
      current = cached->second;
    } else {
      const model::FieldInfo* field = table_at(view.tables, *current).fields.find(field_name);
      if (!field) return std::nullopt;
      current = constant_table(view.exprs, field->value_expr);
      if (!current) return std::nullopt;
    }
    text.append(".").append(field_name);
  }
  return current;
}

}  // namespace orvane::engine::pre_globals::shared
