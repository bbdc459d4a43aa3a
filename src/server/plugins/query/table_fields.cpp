// Describes a constructor's fields in one pass over its field map.
#include "server/plugins/query/table_fields.hpp"

namespace orvane::server::plugins::query {

using core::TypeKind;
using model::Expr;

namespace {

// Classifies one field's value for describe_table_fields. The checks go from the expression's own
// kind to the type of a constant, and whatever matches neither, a missing expression included,
// comes back as "expr". A field `x = 5` gives "number", while `x = y + 1` gives "expr". The views
// point at string literals, so they outlive the snapshot.
std::string_view field_value_kind(const PluginSnapshot& snapshot, std::uint64_t position) noexcept {
  const Expr* expr = snapshot.expr_at(position);
  if (!expr) return "expr";
  if (expr->kind() == model::ExprKind::TableConstructor) return "table";
  if (expr->kind() == model::ExprKind::FunctionLiteral) return "function";
  const auto* constant = expr->as<Expr::Constant>();
  if (!constant) return "expr";
  switch (constant->type.kind()) {
    case TypeKind::Nil: return "nil";
    case TypeKind::Boolean: return "boolean";
    // A numeric constant may carry either the general number type or the type of one literal; both
    // are one class to a plug-in.
    case TypeKind::Number:
    case TypeKind::NumberLiteral: return "number";
    case TypeKind::String: return "string";
    default: return "expr";
  }
}

}  // namespace

std::vector<TableFieldDescription> describe_table_fields(const PluginSnapshot& snapshot, std::uint64_t expr) {
  std::vector<TableFieldDescription> described;
  // Each lookup depends on the one before it, and a null at any stage carries through to the
  // single test below. An unknown position, an expression of another kind and an absent table
  // record therefore all give the same empty list.
  const Expr* found = snapshot.expr_at(expr);
  const auto* constructor = found ? found->as<Expr::TableConstructor>() : nullptr;
  const model::TableInfo* table = constructor ? snapshot.table_at(constructor->table.value()) : nullptr;
  if (!table) return described;
  described.reserve(table->fields.size());
  // A field without a recorded name range is still listed, with the range {0, 0}, so the result
  // has as many entries as the map.
  for (const auto& [name, field] : table->fields)
    described.push_back(TableFieldDescription{std::string(name), field.name_range.value_or(model::TextRange{0, 0}),
                                              field_value_kind(snapshot, field.value_expr.value())});
  return described;
}

}  // namespace orvane::server::plugins::query
