// Small keep-or-drop rules that other analysis steps apply to their lists: call
// effects, guard functions, field-type walks, value checks, cached returns, display
// members and the harvest of globals. Each keeps the order of what it keeps.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/inferred_guard.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::resolve {

// Deferred call effects: the tables (file-local or shared) that have a class name.
std::vector<TableIndex> retain_named_tables(const AnalysisData& data, std::span<const TableIndex> tables);

// Builder chains: every id the entries carry that both `first` and `second` hold joins
// `out`; entries without an id are passed over.
template <class Id>
void add_builder_ids_in_both(std::span<const std::optional<Id>> entries, const IdSet<Id>& first,
                             const IdSet<Id>& second, IdSet<Id>& out) {
  for (const std::optional<Id>& id : entries) {
    if (id && first.contains(*id) && second.contains(*id)) out.insert(*id);
  }
}

// Guard functions: the facts of `first` that `second` also holds for the same access
// path, with the same kind and, for the type tests, the same type name.
std::vector<core::GuardFact> join_guard_facts(std::span<const core::GuardFact> first,
                                              std::span<const core::GuardFact> second);

// Field-type walk of a table: drops every entry named `name`.
void erase_field_types_named(std::vector<std::pair<std::string, core::ValueType>>& entries, std::string_view name);

// Value checks and the stub generator: an empty set lets every name pass.
bool name_passes_name_set(const StringSet& names, std::string_view name);

// Display members of a type: an absent displayed type or one that is no empty table.
bool qualifies_as_display_member(const AnalysisData& data, const std::optional<core::ValueType>& displayed);

// Cached return entry of a function: the file-local value expressions of the table's
// field, its definition first; with a return-cache entry, constant nils are left out.
// None when the table has no such field or nothing remains.
std::optional<std::vector<ExprId>> cached_return_field_exprs(const AnalysisData& data, TableIndex table,
                                                             std::string_view name, bool has_return_cache_entry);

// Harvest and path-access reports: a global (name, symbol) entry names `table` when its
// name is not `excluded_name`, the symbol is not excluded, and one of its versions is
// resolved to exactly `Table` of that table.
bool global_entry_names_table(const AnalysisData& data, std::string_view name, SymbolIndex symbol,
                              std::string_view excluded_name, const IdSet<SymbolIndex>& excluded_symbols,
                              TableIndex table);

}  // namespace orvane::engine::analysis::resolve
