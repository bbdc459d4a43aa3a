// Table-constructor entries of declared globals: fields made from the entries of a table
// constructor, merged into a table that may have fields or written into a fresh one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/annotations/field_value_kind.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::annotations {
struct ScannedField;
}  // namespace orvane::engine::annotations

namespace orvane::engine::pre_globals {

// A field whose constructor entry holds a call result; its type is settled later.
struct PendingCallField {
  std::string field;
  annotations::value_kind::FunctionCall call;
  // The owning table's store position (its id minus GLOBAL_ID_BASE).
  std::uint64_t table_index = 0;
  ExprId expr;
  friend bool operator==(const PendingCallField&, const PendingCallField&) = default;
};
using PendingCallFields = std::vector<PendingCallField>;

// The tables and maps that entries are written into.
struct EntryTargets {
  Tables& tables;
  Exprs& exprs;
  ExprTexts& number_literals;
  ExprTexts& string_literals;
  PendingCallFields& pending_call_fields;
};

// Merges entries into table `table`: names it lacks become fields (and declared fields);
// a nested table entry merges one level down into an anonymous table the field holds.
void merge_declared_table_entries(TableIndex table, std::span<const annotations::TableFieldKind> entries,
                                  EntryTargets& targets, DeclaredFieldSet& declared_fields);
// The same over a scanned global's constructor entries (their key ranges take no part).
void merge_declared_table_entries(TableIndex table, std::span<const annotations::ScannedField> entries,
                                  EntryTargets& targets, DeclaredFieldSet& declared_fields);

// Writes entries as fields of the table at store position `index`, nested constructors as new tables.
void materialize_table_entries(std::uint64_t index, std::span<const annotations::TableFieldKind> entries,
                               EntryTargets& targets);

// Adds (table, name) of every entry, and of nested entries below the tables they hold, to `declared_fields`.
void register_declared_entries(TableIndex table, std::span<const annotations::TableFieldKind> entries,
                               const Tables& tables, const Exprs& exprs, DeclaredFieldSet& declared_fields);

}  // namespace orvane::engine::pre_globals
