// Global path resolution during a build.
#include "engine/pre_globals/global_paths.hpp"

#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals {

using core::ValueType;

namespace {

// The table a field leads to: its constant table value, else its declared table type.
std::optional<TableIndex> table_of_field(const GlobalPathContext& context, const model::FieldInfo& field) {
  // A constant table value wins over the declared type, so the walk continues in the table
  // actually assigned.
  if (std::optional<TableIndex> table = constant_table(context.exprs, field.value_expr)) return table;
  if (field.ty && field.ty->kind() == core::TypeKind::Table) return field.ty->table_index();
  return std::nullopt;
}

const model::FieldInfo* field_of(const GlobalPathContext& context, TableIndex table, std::string_view name) {
  // The lookup takes a position in the store's own list, so the index must be a global one; its
  // base is taken off here.
  return find_table_field(context.tables, table.value() - GLOBAL_ID_BASE, name);
}

// Number or String for a table every path through which denotes an enum value.
std::optional<ValueType> enum_value_type(const model::TableInfo& table) {
  if (table.kind == model::TABLE_NUMBER_ENUM) return ValueType::number();
  if (table.kind == model::TABLE_STRING_ENUM) return ValueType::string();
  return std::nullopt;
}

// Null when the name is unbound or bound to a symbol that is not global; the latter must not be
// used as a position in this store.
const model::Symbol* scope0_symbol(const GlobalPathContext& context, std::string_view name) {
  if (context.scope0_symbols.empty()) return nullptr;
  auto it = context.scope0_symbols.find(model::SymbolNameRef::name(name));
  if (it == context.scope0_symbols.end() || !it->second.is_global()) return nullptr;
  return &context.symbols.get(it->second.position());
}

std::optional<ValueType> latest_type(const model::Symbol& symbol) {
  // A symbol without versions and a last version without a type look the same to callers: no type.
  if (symbol.versions.empty()) return std::nullopt;
  return symbol.versions.back().resolved;
}

}  // namespace

std::optional<ValueType> resolve_global_path_type(std::span<const std::string> path, const GlobalPathContext& context) {
  if (path.empty()) return std::nullopt;
  if (path.size() == 1) {
    const model::Symbol* symbol = scope0_symbol(context, path.front());
    return symbol ? latest_type(*symbol) : std::nullopt;
  }
  // A global table hides a class of the same name as the root.
  std::optional<TableIndex> root = table_named(context.global_tables, path.front());
  if (!root) root = table_named(context.classes, path.front());
  if (!root) return std::nullopt;
  return resolve_table_path_type(*root, path, context);
}

// The first segment is never looked up here; it only starts the dotted text used for class names.
// A path of one segment has no member to resolve and gives no type.
std::optional<ValueType> resolve_table_path_type(TableIndex root, std::span<const std::string> path,
                                                 const GlobalPathContext& context) {
  if (path.size() < 2) return std::nullopt;
  std::string text = path.front();
  TableIndex current = root;
  // Only the middle segments are stepped through. For A.B.C the loop handles B alone, with the
  // text grown to "A.B", and C is resolved after it.
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    // Checked before the segment is looked up, so everything below a number enum is Number, even a
    // member the enum does not have.
    if (auto enum_type = enum_value_type(table_at(context.tables, current))) return enum_type;
    text.append(".").append(path[i]);
    const model::FieldInfo* field = field_of(context, current, path[i]);
    std::optional<TableIndex> next = field ? table_of_field(context, *field) : std::nullopt;
    if (next) {
      current = *next;
      const model::TableInfo& reached = table_at(context.tables, current);
      // A table with no name and no fields says nothing about its members, so a class named by the
      // path so far takes its place. Without such a class the walk goes on in the empty table.
      if (reached.name || !reached.fields.empty()) continue;
      if (std::optional<TableIndex> cls = table_named(context.classes, text)) current = *cls;
      continue;
    }
    // No field leads to a table here, so the path continues only if a class carries the whole
    // dotted prefix, such as "A.B".
    std::optional<TableIndex> cls = table_named(context.classes, text);
    if (!cls) return std::nullopt;
    current = *cls;
  }
  if (auto enum_type = enum_value_type(table_at(context.tables, current))) return enum_type;
  const std::string& last = path.back();
  // A field that exists settles the answer: its declared type first, then a constant's type or a
  // function literal. If it has none of these the result is no type, and the class lookup below is
  // not reached.
  if (const model::FieldInfo* field = field_of(context, current, last)) {
    if (field->ty) return field->ty;
    const model::Expr* value = store_expr(context.exprs, field->value_expr);
    if (!value) return std::nullopt;
    if (const auto* constant = value->as<model::Expr::Constant>()) return constant->type;
    if (const auto* literal = value->as<model::Expr::FunctionLiteral>()) return ValueType::function(literal->function);
    return std::nullopt;
  }
  text.append(".").append(last);
  std::optional<TableIndex> cls = table_named(context.classes, text);
  if (!cls) return std::nullopt;
  // A class that is an enum stands for its values, so the path gets Number or String and not the
  // table.
  if (auto enum_type = enum_value_type(table_at(context.tables, *cls))) return enum_type;
  return ValueType::table(*cls);
}

// Stricter than the type walk: the middle segments must be fields leading to tables, with no
// fallback to classes with dotted names, and the end must hold a function literal.
std::optional<FunctionIndex> resolve_global_path_function(std::span<const std::string> path,
                                                          const GlobalPathContext& context) {
  if (path.empty()) return std::nullopt;
  if (path.size() == 1) {
    const model::Symbol* symbol = scope0_symbol(context, path.front());
    std::optional<ValueType> type = symbol ? latest_type(*symbol) : std::nullopt;
    if (!type || type->kind() != core::TypeKind::Function) return std::nullopt;
    return type->function_index();
  }
  std::optional<TableIndex> current = table_named(context.global_tables, path.front());
  if (!current) current = table_named(context.classes, path.front());
  if (!current) {
    // Last resort for the root: a first segment that is neither a global table nor a class may be
    // a table field of the add-on namespace.
    std::optional<TableIndex> addon = table_named(context.global_tables, "__addon_ns__");
    const model::FieldInfo* field = addon ? field_of(context, *addon, path.front()) : nullptr;
    if (field) current = table_of_field(context, *field);
  }
  if (!current) return std::nullopt;
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    const model::FieldInfo* field = field_of(context, *current, path[i]);
    current = field ? table_of_field(context, *field) : std::nullopt;
    if (!current) return std::nullopt;
  }
  const model::FieldInfo* field = field_of(context, *current, path.back());
  if (!field) return std::nullopt;
  const model::Expr* value = store_expr(context.exprs, field->value_expr);
  // A declared function type is not enough, since only the literal names a function record to
  // return.
  const auto* literal = value ? value->as<model::Expr::FunctionLiteral>() : nullptr;
  if (!literal) return std::nullopt;
  return literal->function;
}

}  // namespace orvane::engine::pre_globals
