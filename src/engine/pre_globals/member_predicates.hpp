// Member tests that join what a file's analysis knows with the store: the table-name
// lineage test of definitions and the stub method of a file's function.
#pragma once

#include <optional>
#include <string_view>

#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// Table id to the names a file's analysis recorded for it.
using TableNames = model::IdMap<TableIndex, model::StringSet>;

// True when the names recorded for the store table, or else for one of its parents in
// order, contain `name`.
bool table_name_lineage_test(const TableNames& table_names, const Tables& tables, TableIndex table,
                             std::string_view name);

// The store function that a file function stands for: the function held by the field named
// `member_name` of the store class `owner_class`. The caller reads both names from the file's
// analysis (the owner from its per-function name map, the member from the symbol bound to
// the function); none for a store function or a missing name.
std::optional<FunctionIndex> stub_method_of(const model::PreResolvedGlobals& store, FunctionIndex function,
                                            std::optional<std::string_view> owner_class,
                                            std::optional<std::string_view> member_name);

}  // namespace orvane::engine::pre_globals
