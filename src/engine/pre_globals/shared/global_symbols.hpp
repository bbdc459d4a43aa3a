// Global symbol and table operations of the pass bodies: the store symbol of a global,
// the untyped call-result globals, class tables by name, fallback tables by name, and
// members added as fields.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals::shared {

// Appends the global's symbol (scope 0, one version of `type`) and binds `name` to it.
SymbolIndex push_global_symbol(Symbols& symbols, model::SymbolMap& file_scope_symbols, std::string_view name,
                               std::optional<core::ValueType> type);

// Names of value globals holding an untyped call result, minus the names of table globals.
model::StringSet collect_assignable_global_names(const annotations::GlobalLists& globals);

// The class table of a name the calling body itself registered in `classes`, when that
// table has a class name.
std::optional<TableIndex> lookup_name_id(const model::StringSet& registered, const ClassMap& classes,
                                           const Tables& tables, std::string_view name);

// The fallback table of a name, made empty on first request.
TableIndex insert_table_name(NamedTables& fallback_named_tables, Tables& tables, std::string_view name);

// Adds member `name` to the table as an untyped `any` field unless the table has it.
bool add_table_field(Tables& tables, Exprs& exprs, TableIndex table, std::string_view name,
                     const annotations::ExternalGlobal& member, bool implicit_protected_prefix);

}  // namespace orvane::engine::pre_globals::shared
