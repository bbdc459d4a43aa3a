// Element types of tables filled by appends and by the functions they are handed
// to, and whether those elements are of one kind.
#include "core/literal_widening.hpp"
#include "engine/analysis/resolve/element_type_lists.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

// Gathers the distinct element types a table receives through bracket writes and through values
// that calls store in it, then judges whether those elements, joined by the table's own items, are
// of one kind. An expression that does not resolve ends the gathering at once, so the caller gets
// the complete list or nothing; table_contents_check turns that nothing into NotSettled.
std::optional<std::vector<ValueType>> table_element_types(AnalysisContext& ctx, TableIndex table,
                                                          bool keep_literals) {
  std::vector<ValueType> out;
  const auto& writes_by_table = ctx.resolve_state.table_bracket_writes;
  if (const auto it = writes_by_table.find(table); it != writes_by_table.end()) {
    // A copy: resolving a value may add writes to the map.
    const std::vector<BracketWrite> writes = it->second;
    for (const BracketWrite& write : writes) {
      std::optional<ValueType> value = resolve_expr(ctx, write.value);
      if (!value) return std::nullopt;
      // keep_literals affects the bracket writes alone; values stored through calls are widened
      // further down whatever the flag says.
      ValueType type = keep_literals ? std::move(*value) : core::widen_literal_type(std::move(*value));
      const bool appends = is_table_append_key(ctx, table, write.key);
      std::optional<ValueType> element = written_value_element(std::move(type), appends);
      if (element) add_element_type_distinct(ctx, out, std::move(*element));
    }
  }
  for (const ExprId expr : hooks_of(ctx).table_stored_values(ctx, table)) {
    std::optional<ValueType> value = resolve_expr(ctx, expr);
    if (!value) return std::nullopt;
    std::optional<ValueType> rest = drop_nil_element(core::widen_literal_type(std::move(*value)));
    if (rest) add_element_type_distinct(ctx, out, std::move(*rest));
  }
  return out;
}

TableContents table_contents_check(AnalysisContext& ctx, TableIndex table) {
  std::optional<std::vector<ValueType>> collected = table_element_types(ctx, table, false);
  if (!collected) return TableContents::NotSettled;
  // Copied before the loop, so the list stays fixed while resolve_expr works on the context.
  const std::vector<ExprId> items = ctx.table_mut(table).items;
  for (const ExprId item : items) {
    std::optional<ValueType> value = resolve_expr(ctx, item);
    if (!value) return TableContents::NotSettled;
    add_element_type_distinct(ctx, *collected, core::widen_literal_type(std::move(*value)));
  }
  // The items went in without having nil dropped, so the whole list is filtered again. Two types
  // that differed only by nil may now coincide, hence the second distinct add.
  std::vector<ValueType> kept;
  for (const ValueType& type : *collected) {
    if (std::optional<ValueType> rest = drop_nil_element(type)) add_element_type_distinct(ctx, kept, std::move(*rest));
  }
  std::size_t non_nil = 0;
  bool all_tables = true;
  for (const ValueType& type : kept) {
    if (type.is(TypeKind::Nil)) continue;
    ++non_nil;
    all_tables = all_tables && (type.is(TypeKind::Table) || type.is(TypeKind::TableShape));
  }
  // A string and a number count 2 and give Mixed; two different table types also count 2 but stay
  // Uniform. An empty list counts 0 and is Uniform as well.
  if (non_nil <= 1 || all_tables) return TableContents::Uniform;
  return TableContents::Mixed;
}

}  // namespace orvane::engine::analysis::resolve
