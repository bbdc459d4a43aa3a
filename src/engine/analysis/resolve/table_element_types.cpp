// The inner phase's table step: key and element types of tables filled by appends,
// positional items and the calls they are handed to.
#include <algorithm>

#include "core/literal_widening.hpp"
#include "engine/analysis/resolve/element_type_lists.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/table_write_sources.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ValueType;

// Appended tables first, then tables only handed to calls; by id within each, so the
// passes do not depend on hash order.
std::vector<TableIndex> tables_to_visit(const AnalysisContext& ctx) {
  const auto& appends = ctx.resolve_state.table_bracket_writes;
  std::vector<TableIndex> appended;
  appended.reserve(appends.size());
  for (const auto& [table, writes] : appends) appended.push_back(table);
  std::sort(appended.begin(), appended.end());
  std::vector<TableIndex> called;
  for (const TableIndex table : tables_stored_into_by_calls(ctx)) {
    // A table that is both appended to and passed to calls is already listed; without this test it
    // would be visited twice in a pass.
    if (!appends.contains(table)) called.push_back(table);
  }
  std::sort(called.begin(), called.end());
  appended.insert(appended.end(), called.begin(), called.end());
  return appended;
}

// Compares with plain equality; callers widen literal keys first, so keys of one widened type
// leave a single entry.
void add_key_once(std::vector<ValueType>& keys, ValueType key) {
  for (const ValueType& k : keys) {
    if (k.eq(key)) return;
  }
  keys.push_back(std::move(key));
}

// A table that has its key type: its value type follows the written elements.
bool refresh_value_type(AnalysisContext& ctx, TableIndex table) {
  // A declared shape keeps the value type it has.
  if (ctx.table_mut(table).declared_shape) return false;
  std::optional<std::vector<ValueType>> elements = table_element_types(ctx, table, false);
  if (!elements || elements->empty()) return false;
  ValueType value = union_of_element_types(std::move(*elements));
  // Fetched after the element query, so no reference to the table is held while that query works
  // on the context.
  TableInfo& info = ctx.table_mut(table);
  // An equal type must not count as a change, or the pass would report progress where there is
  // none.
  if (info.value_type && info.value_type->eq(value)) return false;
  info.value_type = std::move(value);
  return true;
}

// A table without a key type gets both types once every contribution is typed.
bool settle_first_types(AnalysisContext& ctx, TableIndex table) {
  std::vector<BracketWrite> pairs;
  if (const auto it = ctx.resolve_state.table_bracket_writes.find(table);
      it != ctx.resolve_state.table_bracket_writes.end()) {
    // Copied, as the items are below, so the loops don't depend on the context's containers while
    // expressions are being resolved.
    pairs = it->second;
  }
  const std::vector<ExprId> items = ctx.table_mut(table).items;
  const std::uint64_t limit = ctx.table_mut(table).item_count;
  // With positional items, only the first item_count writes are read: an item_count of 2 and 5
  // writes give n = 2. Without items all 5 are read.
  const std::size_t n =
      items.empty() ? pairs.size() : static_cast<std::size_t>(std::min<std::uint64_t>(limit, pairs.size()));

  std::vector<ValueType> keys;
  std::vector<ValueType> values;
  bool all = true;
  bool late = false;
  for (std::size_t j = 0; j < n; ++j) {
    const BracketWrite& pair = pairs[j];
    const bool appends = is_table_append_key(ctx, table, pair.key);
    if (std::optional<ValueType> key = resolve_expr(ctx, pair.key)) {
      add_key_once(keys, core::widen_literal_type(std::move(*key)));
    } else {
      // The loop goes on after an untyped key or value, so the remaining expressions are still
      // resolved in this pass; the flag only stops the result from being stored.
      all = false;
    }
    // With items present j stays below limit, so this can be set only for a table without
    // positional items, by a write at or past limit whose key is not an append.
    if (j >= limit && !appends) late = true;
    std::optional<ValueType> value = resolve_expr(ctx, pair.value);
    if (!value) {
      all = false;
      continue;
    }
    std::optional<ValueType> element = written_value_element(core::widen_literal_type(std::move(*value)), appends);
    // A write that yields no element adds nothing, but doesn't hold the table back either.
    if (element) add_element_type_distinct(ctx, values, std::move(*element));
  }

  const std::vector<ExprId> stored = hooks_of(ctx).table_stored_values(ctx, table);
  // Values stored by calls count as numbered elements, whatever keys the direct writes use.
  if (!stored.empty()) add_key_once(keys, ValueType::number());
  for (const ExprId expr : stored) {
    std::optional<ValueType> value = resolve_expr(ctx, expr);
    if (!value) {
      all = false;
      continue;
    }
    if (std::optional<ValueType> rest = drop_nil_element(core::widen_literal_type(std::move(*value)))) {
      add_element_type_distinct(ctx, values, std::move(*rest));
    }
  }

  if (!items.empty()) add_key_once(keys, ValueType::number());
  for (const ExprId item : items) {
    std::optional<ValueType> value = resolve_expr(ctx, item);
    if (!value) {
      all = false;
      continue;
    }
    add_element_type_distinct(ctx, values, core::widen_literal_type(std::move(*value)));
  }

  // All or nothing: once a key type is stored, later passes refresh only the value type, so a key
  // type built from half the writes would stay.
  if (!all || keys.empty() || values.empty()) return false;

  // Appends past the constructor's items: the items keep a type of their own.
  if (!items.empty() && limit < pairs.size()) {
    // Collected again from the items alone, because values also holds the written and call-stored
    // elements. With 2 items and 5 writes, extra_type comes from those 2 items.
    std::vector<ValueType> positional;
    for (const ExprId item : items) {
      if (std::optional<ValueType> value = resolve_expr(ctx, item)) {
        add_element_type_distinct(ctx, positional, core::widen_literal_type(std::move(*value)));
      }
    }
    if (!positional.empty()) ctx.table_mut(table).extra_type = union_of_element_types(std::move(positional));
  }

  ValueType key = union_of_element_types(std::move(keys)).without_nil();
  // When nil was the only key type, nothing is left after its removal and the table stays without
  // types.
  if (key.is_empty_union()) return false;
  TableInfo& info = ctx.table_mut(table);
  info.key_type = std::move(key);
  info.value_type = union_of_element_types(std::move(values));
  if (late) ctx.resolve.late_keyed_tables.insert(table);
  return true;
}

}  // namespace

bool update_table_element_types(AnalysisContext& ctx) {
  bool changed = false;
  for (const TableIndex table : tables_to_visit(ctx)) {
    // A reopened table is checked on every pass, before its existing types are refreshed or first
    // ones are set.
    if (is_reopened_table(ctx, table)) {
      const TableContents contents = table_contents_check(ctx, table);
      // Both types stay as they are until a later pass can decide.
      if (contents == TableContents::NotSettled) continue;
      if (contents == TableContents::Mixed) {
        TableInfo& info = ctx.table_mut(table);
        // Only the pass that really clears a type reports a change, so a table that stays mixed
        // doesn't keep the inner phase going.
        if (info.key_type || info.value_type) changed = true;
        info.key_type.reset();
        info.value_type.reset();
        continue;
      }
    }
    if (ctx.table_mut(table).key_type) {
      // The call stands left of the operator so that it runs even when an earlier table has
      // already set changed.
      changed = refresh_value_type(ctx, table) || changed;
    } else {
      changed = settle_first_types(ctx, table) || changed;
    }
  }
  return changed;
}

}  // namespace orvane::engine::analysis::resolve
