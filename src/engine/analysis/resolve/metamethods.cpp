// Metamethod lookups on tables and their metatables.
#include "engine/analysis/resolve/metamethods.hpp"

#include <array>

namespace orvane::engine::analysis::resolve {

using core::ValueType;

namespace {

// Indexed by code minus 9; `#` (15) takes its name from the unary rule.
constexpr std::array<std::string_view, 8> BINARY_METAMETHODS = {"__concat", "__add", "__sub", "__mul",
                                                                 "__div",    "__mod", "",      "__pow"};

// The function a table's own field of that name holds: its declared type, else its value.
std::optional<FunctionIndex> own_field_function(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const FieldInfo* field = ctx.table(table).fields.find(name);
  if (!field) return std::nullopt;
  if (field->ty) {
    if (auto id = field->ty->function_index()) return id;
  }
  if (const auto* literal = std::get_if<Expr::FunctionLiteral>(&ctx.expr(field->value_expr).variant())) {
    return literal->function;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> binary_metamethod_name(OperatorCode op) {
  const auto code = static_cast<std::size_t>(op);
  if (code < 9 || code > 16) return std::nullopt;
  const std::string_view name = BINARY_METAMETHODS[code - 9];
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<ValueType> metamethod_return_type(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  std::optional<FunctionIndex> function;
  if (const std::optional<TableIndex> metatable = ctx.table(table).extends) {
    function = own_field_function(ctx, *metatable, name);
  }
  if (!function) function = own_field_function(ctx, table, name);
  if (!function) return std::nullopt;
  const Function& f = ctx.function(*function);
  if (f.return_annotations.empty()) return std::nullopt;
  return f.return_annotations.front();
}

}  // namespace orvane::engine::analysis::resolve
