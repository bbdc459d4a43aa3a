// Table-constructor entries of declared globals.
#include "engine/pre_globals/table_entries.hpp"

#include <utility>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::pre_globals {

using core::ValueType;
namespace value_kind = annotations::value_kind;
// Keys compare as views: the size test turns most away before any byte is read.
using namespace std::string_view_literals;

namespace {

bool is_index_entry(std::string_view name) { return name == "[string]" || name == "[any]"; }

std::optional<TableIndex> anonymous_table_of(const Tables& tables, const Exprs& exprs, ExprId expr) {
  std::optional<TableIndex> table = constant_table(exprs, expr);
  if (!table || table_at(tables, *table).name) return std::nullopt;
  return table;
}

// The value type an entry's field gets; a nested table is made (with its entries) first.
ValueType entry_type(const annotations::FieldValueKind& kind, EntryTargets& targets) {
  switch (kind.kind()) {
    case annotations::FieldValueKindIndex::String: return ValueType::string();
    case annotations::FieldValueKindIndex::Number: return ValueType::number();
    case annotations::FieldValueKindIndex::Boolean: return ValueType::boolean();
    case annotations::FieldValueKindIndex::Nil: return ValueType::nil();
    case annotations::FieldValueKindIndex::Table: {
      const std::uint64_t nested = targets.tables.len();
      targets.tables.emplace_back();
      platform::grow_stack([&] { materialize_table_entries(nested, kind.as<value_kind::Table>()->entries, targets); });
      return ValueType::table(TableIndex::global(nested));
    }
    case annotations::FieldValueKindIndex::Function: return ValueType::function();
    default: return ValueType::any();
  }
}

// One entry written as a field of `table`, the record the caller took for changing. Writing
// entries appends tables (nested constructors) and copies no stored one, so the record stays
// where it is from entry to entry.
template <class Entry>
void materialize_entry(model::TableInfo& table, std::uint64_t index, const Entry& entry, EntryTargets& targets) {
  ValueType type = entry_type(entry.kind, targets);
  if (std::string_view(entry.key) == "[string]"sv) {
    table.key_type = ValueType::string();
    table.value_type = std::move(type);
    return;
  }
  if (std::string_view(entry.key) == "[any]"sv) {
    table.value_type = std::move(type);
    return;
  }
  const ExprId expr = push_constant(targets.exprs, std::move(type));
  if (const auto* s = entry.kind.template as<value_kind::String>(); s && s->text) {
    targets.string_literals.insert_or_assign(expr, unquote_string_literal(*s->text));
  } else if (const auto* n = entry.kind.template as<value_kind::Number>(); n && n->text) {
    targets.number_literals.insert_or_assign(expr, std::string(*n->text));
  } else if (const auto* call = entry.kind.template as<value_kind::FunctionCall>()) {
    targets.pending_call_fields.push_back({entry.key, *call, index, expr});
  }
  // Made in its place (a key met twice takes a fresh record): no record is moved in and destroyed.
  table.fields.insert_or_assign_default(entry.key).value_expr = expr;
}

template <class Entry>
void register_declared_entry(TableIndex table, const Entry& entry, const Tables& tables, const Exprs& exprs,
                             DeclaredFieldSet& declared_fields) {
  if (is_index_entry(entry.key)) return;
  // Made in its node: a pair made aside would be moved in and destroyed.
  declared_fields.emplace(table, entry.key);
  const auto* nested = entry.kind.template as<value_kind::Table>();
  if (!nested) return;
  const model::FieldInfo* field = table_at(tables, table).fields.find(entry.key);
  if (!field) return;
  if (std::optional<TableIndex> inner = constant_table(exprs, field->value_expr))
    platform::grow_stack([&] { register_declared_entries(*inner, nested->entries, tables, exprs, declared_fields); });
}

// The entries the table lacks are pointed at, not copied: a scanned global's constructor can
// be large and nested.
template <class Entry>
void merge_entries(TableIndex table, std::span<const Entry> entries, EntryTargets& targets,
                   DeclaredFieldSet& declared_fields) {
  std::vector<const Entry*> missing;
  for (const Entry& entry : entries) {
    const model::FieldInfo* field = table_at(targets.tables, table).fields.find(entry.key);
    if (!field) {
      // Room for every entry left, taken at the first miss: a new table misses them all, and
      // growing reallocated the list at each doubling.
      if (missing.empty()) missing.reserve(static_cast<std::size_t>(entries.data() + entries.size() - &entry));
      missing.push_back(&entry);
      continue;
    }
    const auto* nested = entry.kind.template as<value_kind::Table>();
    if (!nested) continue;
    if (std::optional<TableIndex> inner = anonymous_table_of(targets.tables, targets.exprs, field->value_expr)) {
      platform::grow_stack(
          [&] { merge_declared_table_entries(*inner, nested->entries, targets, declared_fields); });
    }
  }
  if (!missing.empty()) {
    const std::uint64_t index = table.value() - GLOBAL_ID_BASE;
    model::TableInfo& record = targets.tables.get_mut(index);
    // The field index is then built once at its size rather than at each doubling.
    record.fields.reserve(record.fields.size() + missing.size());
    for (const Entry* entry : missing) materialize_entry(record, index, *entry, targets);
  }
  for (const Entry* entry : missing)
    register_declared_entry(table, *entry, targets.tables, targets.exprs, declared_fields);
}

}  // namespace

void merge_declared_table_entries(TableIndex table, std::span<const annotations::TableFieldKind> entries,
                                  EntryTargets& targets, DeclaredFieldSet& declared_fields) {
  merge_entries(table, entries, targets, declared_fields);
}

void merge_declared_table_entries(TableIndex table, std::span<const annotations::ScannedField> entries,
                                  EntryTargets& targets, DeclaredFieldSet& declared_fields) {
  merge_entries(table, entries, targets, declared_fields);
}

void materialize_table_entries(std::uint64_t index, std::span<const annotations::TableFieldKind> entries,
                               EntryTargets& targets) {
  if (entries.empty()) return;
  model::TableInfo& table = targets.tables.get_mut(index);
  // The field index is then built once at its size rather than at each doubling.
  table.fields.reserve(table.fields.size() + entries.size());
  for (const annotations::TableFieldKind& entry : entries) materialize_entry(table, index, entry, targets);
}

void register_declared_entries(TableIndex table, std::span<const annotations::TableFieldKind> entries,
                               const Tables& tables, const Exprs& exprs, DeclaredFieldSet& declared_fields) {
  for (const annotations::TableFieldKind& entry : entries)
    register_declared_entry(table, entry, tables, exprs, declared_fields);
}

}  // namespace orvane::engine::pre_globals
