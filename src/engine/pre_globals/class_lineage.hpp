// Class lineage and inherited fields: a table with its parents as one list, the field a
// table inherits, and the mixin links of classes composed from other tables.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis/model/layered_vec.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/table_info.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals {

// The table itself, then each of its parents not yet listed, in order.
std::vector<TableIndex> table_lineage(const Tables& tables, TableIndex table);

// The field `name` that the tables `ids` provide, in order: the first table holding it
// answers, unless its field is an untyped or `any` placeholder that its class does not
// declare, which hides the name from every later table.
const model::FieldInfo* find_inherited_field(const Tables& tables, const DeclaredClassFields& declared_class_fields,
                                             std::span<const TableIndex> ids, std::string_view name);

// True when the table is an instance of its first parent's class and gets `name` from its
// lineage without holding it itself.
bool inherits_field(const Tables& tables, const DeclaredClassFields& declared_class_fields, TableIndex table,
                    std::string_view name);

// Sets `open_fields` on the class tables of declarations composed from mixins.
void mark_declared_class_tables(Tables& tables, const ClassMap& classes,
                                std::span<const annotations::ClassDeclaration> declarations);

// Gives each class built from mixins (by a scanned global of its name) those mixins and
// everything they inherit as parents: the last-named mixin first.
void link_class_mixins(Tables& tables, const ClassMap& classes, const NamedTables& global_tables,
                       const annotations::GlobalLists& globals);

}  // namespace orvane::engine::pre_globals
