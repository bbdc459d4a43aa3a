// Fields seeded from the table argument of a class-creating call.
#include "engine/analysis/ir/seeded_fields.hpp"

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::ir {

using core::ValueType;
using syntax::AstExpr;

namespace {

// Protected needs both the flag and a leading underscore; everything else is public. The test for
// an empty name comes before `name[0]` is read.
FieldInfo seeded_field(ExprId value, std::optional<ValueType> type, std::string_view name, bool protected_prefix) {
  FieldInfo field;
  field.value_expr = value;
  field.ty = std::move(type);
  field.visibility = protected_prefix && !name.empty() && name[0] == '_' ? VISIBILITY_PROTECTED : VISIBILITY_PUBLIC;
  return field;
}

// A nested key tree becomes a table; its field holds a constant of that table.
FieldInfo nested_field(const annotations::TableKey& key, AnalysisContext& ctx,
                       const std::optional<ValueType>& default_type, bool protected_prefix) {
  // This function and `build_nested_field_table` call each other once per nesting level, so the
  // depth follows the source text; `grow_stack` wraps the step for deep constructors.
  const TableIndex table = platform::grow_stack(
      [&] { return build_nested_field_table(key.children, ctx, default_type, protected_prefix); });
  // The table has to be built first, since both the type and the constant carry its index.
  const ValueType type = ValueType::table(table);
  const ExprId value = ctx.push_expr(Expr::Constant{type});
  return seeded_field(value, type, key.name, protected_prefix);
}

}  // namespace

std::vector<annotations::TableKey> table_argument_field_names(std::string_view defclass,
                                                              std::span<const annotations::AnnotationType> annotations,
                                                              std::span<const AstExpr> arguments) {
  for (std::size_t i = 0; i < annotations.size(); ++i) {
    // The first matching annotation decides alone: if its argument is missing or is not a table
    // constructor, the result is empty and later matches are not tried.
    if (!annotations[i].is_simple(defclass)) continue;
    if (i < arguments.size() && arguments[i].kind() == AstExpr::Kind::TableConstructor)
      return annotations::table_constructor_keys(arguments[i].node());
    return {};
  }
  return {};
}

void seed_declared_fields(std::span<const annotations::TableKey> keys, model::FieldMap& fields, AnalysisContext& ctx,
                          const std::optional<ValueType>& default_type, bool protected_prefix) {
  for (const annotations::TableKey& key : keys) {
    // Tested before anything is built, so a skipped key adds no expression or table to the
    // context. It covers fields present before the call as well as keys added earlier in this
    // loop.
    if (fields.contains(key.name)) continue;
    if (!key.children.empty()) {
      fields.insert_or_assign(key.name, nested_field(key, ctx, default_type, protected_prefix));
      continue;
    }
    // Without a default type the value is a constant of type any, while the field's own `ty` stays
    // empty.
    const ExprId value = ctx.push_expr(Expr::Constant{default_type.value_or(ValueType::any())});
    fields.insert_or_assign(key.name, seeded_field(value, default_type, key.name, protected_prefix));
  }
}

// Nested tables are appended to the context before the table that holds them. For `a = { b = { c =
// 1 } }`, the table with `c` gets a lower index than the table with `b`.
TableIndex build_nested_field_table(std::span<const annotations::TableKey> keys, AnalysisContext& ctx,
                                    const std::optional<ValueType>& default_type, bool protected_prefix) {
  const ValueType leaf = default_type.value_or(ValueType::any());
  model::FieldMap fields;
  for (const annotations::TableKey& key : keys) {
    if (!key.children.empty()) {
      fields.insert_or_assign(key.name, nested_field(key, ctx, default_type, protected_prefix));
      continue;
    }
    const ExprId value = ctx.push_expr(Expr::Constant{leaf});
    fields.insert_or_assign(key.name, seeded_field(value, default_type, key.name, protected_prefix));
  }
  TableInfo table;
  if (default_type) {
    if (default_type->is(core::TypeKind::Table)) {
      if (const std::optional<TableIndex> parent = default_type->table_index()) {
        // Fields of the default type's table are copied in only where the constructor has no key
        // of that name, so written keys win. The table is also listed as a parent.
        for (const auto& [name, field] : ctx.table(*parent).fields)
          if (!fields.contains(name)) fields.insert_or_assign(name, field);
        table.parents.push_back(*parent);
      }
    }
    // With a default type, the table also maps string keys to that type, whether or not the type
    // is a table.
    table.key_type = ValueType::string();
    table.value_type = *default_type;
  }
  table.fields = std::move(fields);
  // The size just before the append is the new table's index. It must be read after the loop
  // above, because building nested fields appends tables too.
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(std::move(table));
  return id;
}

}  // namespace orvane::engine::analysis::ir
