// Table path materialisation for member annotations.
#include "engine/pre_globals/shared/materialize_table_path.hpp"

namespace orvane::engine::pre_globals::shared {

using core::ValueType;

// Follows the field names of a path from the root table, carrying the current table index and the
// dotted text walked so far. Each step tries `path_tables` first, then the constant type of the
// field's value. An untyped `any` field ends the first walk with none, so a second walk needs the
// same `placeholder_keys` to get a table. An empty path returns the root.
std::optional<TableIndex> materialize_table_path(Tables& tables, Exprs& exprs, DeclaredFieldSet& placeholder_keys,
                                                 PathTables& path_tables, TableIndex root, std::string_view name,
                                                 std::span<const std::string> path) {
  TableIndex current = root;
  std::string text(name);
  for (const std::string& field_name : path) {
    auto cached = path_tables.empty() ? path_tables.end() : path_tables.find(NamePair{text, field_name});
    if (cached != path_tables.end()) {
      current = cached->second;
    } else {
      const model::FieldInfo* field = table_at(tables, current).fields.find(field_name);
      if (!field) return std::nullopt;
      const ValueType* value = constant_type(exprs, field->value_expr);
      if (!value) return std::nullopt;
      if (value->kind() == core::TypeKind::Table && value->table_index()) {
        current = *value->table_index();
      } else if (value->kind() == core::TypeKind::Any && !field->ty) {
        // The first walk through a placeholder only marks it; the second gives it a table.
        if (placeholder_keys.insert({current, field_name}).second) return std::nullopt;
        // Copied out before the append below, which may move the table that `field` points into.
        const ExprId expr = field->value_expr;
        const TableIndex created = push_empty_table(tables);
        exprs.get_mut(expr.position()) = model::Expr(model::Expr::Constant{ValueType::table(created)});
        path_tables.insert_or_assign({text, field_name}, created);
        current = created;
      } else {
        return std::nullopt;
      }
    }
    // With name `M` and path `a`, `b`, the keys tried are (`M`, `a`) and then (`M.a`, `b`).
    text.append(".").append(field_name);
  }
  return current;
}

}  // namespace orvane::engine::pre_globals::shared
