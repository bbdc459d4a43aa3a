// Enum tables: a call of an enum-making function turns its string arguments into the
// fields of a new table, numbered from 1; each call builds its table once.
#include <string>

#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

// The texts of the arguments when every one is a known string constant.
std::optional<std::vector<std::string>> string_arguments(const AnalysisContext& ctx, std::span<const ExprId> args) {
  std::vector<std::string> texts;
  texts.reserve(args.size());
  for (ExprId arg : args) {
    const auto* constant = ctx.expr(arg).as<Expr::Constant>();
    if (!constant || !constant->type.is(core::TypeKind::String)) return std::nullopt;
    const auto text = ctx.string_values.find(arg);
    if (text == ctx.string_values.end()) return std::nullopt;
    texts.push_back(text->second);
  }
  return texts;
}

}  // namespace

std::optional<ValueType> enum_table_result(AnalysisContext& ctx, ExprId call_id, std::span<const ExprId> args,
                                           std::span<const TextRange> arg_ranges) {
  if (auto made = ctx.calls.enum_tables.find(call_id); made != ctx.calls.enum_tables.end()) {
    return ValueType::table(made->second);
  }
  const std::optional<std::vector<std::string>> texts = string_arguments(ctx, args);
  if (!texts) return std::nullopt;

  FieldMap fields;
  for (std::size_t i = 0; i < texts->size(); ++i) {
    const std::string& text = (*texts)[i];
    const ExprId value = ctx.push_expr(Expr::Constant{ValueType::number()});
    ctx.number_values.insert_or_assign(value, std::to_string(i + 1));
    FieldInfo field;
    field.value_expr = value;
    if (ctx.implicit_protected_prefix && !text.empty() && text.front() == '_') field.visibility = VISIBILITY_PROTECTED;
    if (i < arg_ranges.size()) field.name_range = arg_ranges[i];
    fields.insert_or_assign(text, std::move(field));
  }
  // A table declared at the first argument brings its annotated fields along.
  if (!arg_ranges.empty()) {
    if (auto declared = ctx.table_constructor_ranges.find(arg_ranges.front());
        declared != ctx.table_constructor_ranges.end()) {
      for (const auto& [name, field] : ctx.table(declared->second).fields) {
        if (FieldInfo* made = fields.find(name)) *made = field;
      }
    }
  }
  const TableIndex id(ctx.tables.size());
  TableInfo table;
  table.fields = std::move(fields);
  ctx.tables.push_back(std::move(table));
  ctx.calls.enum_tables.insert_or_assign(call_id, id);
  return ValueType::table(id);
}

}  // namespace orvane::engine::analysis::resolve_call
