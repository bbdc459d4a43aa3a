// Member tests that join what a file's analysis knows with the store.
#include "engine/pre_globals/member_predicates.hpp"

namespace orvane::engine::pre_globals {

bool table_name_lineage_test(const TableNames& table_names, const Tables& tables, TableIndex table,
                             std::string_view name) {
  if (table_names.empty()) return false;
  auto named = [&](TableIndex id) {
    auto it = table_names.find(id);
    return it != table_names.end() && it->second.contains(name);
  };
  if (named(table)) return true;
  // Only a store table has a parent list to consult here; for a file's own table its recorded
  // names decide alone.
  if (!table.is_global()) return false;
  // Reads the table's own parent list and does not climb further, so an ancestor counts only if
  // that list names it.
  for (TableIndex parent : table_at(tables, table).parents)
    if (named(parent)) return true;
  return false;
}

std::optional<FunctionIndex> stub_method_of(const model::PreResolvedGlobals& store, FunctionIndex function,
                                            std::optional<std::string_view> owner_class,
                                            std::optional<std::string_view> member_name) {
  // A global index is a store function already and stands for no other.
  if (function.is_global() || !owner_class || !member_name || store.classes.empty()) return std::nullopt;
  auto cls = store.classes.find(*owner_class);
  if (cls == store.classes.end()) return std::nullopt;
  const model::FieldInfo* field = table_at(store.tables, cls->second).fields.find(*member_name);
  if (!field) return std::nullopt;
  // A function type with an index wins over the stored value. A function type without one falls
  // through to the literal below.
  if (field->ty && field->ty->kind() == core::TypeKind::Function && field->ty->function_index())
    return field->ty->function_index();
  const model::Expr* value = store_expr(store.exprs, field->value_expr);
  const auto* literal = value ? value->as<model::Expr::FunctionLiteral>() : nullptr;
  if (!literal) return std::nullopt;
  return literal->function;
}

}  // namespace orvane::engine::pre_globals
