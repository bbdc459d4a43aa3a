// Walks over the parent relation of tables: class identity and inheritance,
// ancestors, member visibility, typed-field collection and hierarchy-wide field
// tests. Parent lists may form cycles; every walk keeps a visited set.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// Equal ids, or both tables named with equal names.
bool same_class(const AnalysisData& data, TableIndex a, TableIndex b);
// `a` is `b` or reaches it through `parents`.
bool table_inherits_from(const AnalysisData& data, TableIndex a, TableIndex b, IdSet<TableIndex>& visited);
bool is_subclass_of(const AnalysisData& data, TableIndex a, TableIndex b);

// The table, then its ancestors through parents and extends, each once.
std::vector<TableIndex> ancestor_tables(const AnalysisData& data, TableIndex table);

// The visibility byte the first table of the hierarchy records for the member.
std::optional<std::uint8_t> field_visibility_in_hierarchy(const AnalysisData& data, TableIndex table,
                                                          std::string_view name, IdSet<TableIndex>& visited);
// The member mark, 3 when no table of the hierarchy has one.
inline constexpr std::uint8_t NO_MEMBER_MARK = 3;
std::uint8_t hover_field_type_of(const AnalysisData& data, TableIndex table, std::string_view name);
bool nav_field_type_of(const AnalysisData& data, TableIndex table, std::string_view name);

// The table or an ancestor (or an ancestor's extends table) has the own field.
bool has_field_in_hierarchy(const AnalysisData& data, TableIndex table, std::string_view name);

// Whether a member of `member_table` with that visibility may be reached from the accessing classes.
bool access_allowed(const AnalysisData& data, std::uint8_t visibility, TableIndex member_table,
                    std::span<const std::optional<TableIndex>> accessors);

// Some table of the hierarchy (or its extends table) declares the field with a type.
bool inject_field_check(const AnalysisData& data, TableIndex table, std::string_view name);

// The field names of the class and its ancestors, sorted, once each, "__" names left out.
std::vector<std::string> class_field_names(const AnalysisData& data, TableIndex table);

// The table's value type, else that of its first direct parent that has one.
std::optional<core::ValueType> value_type_with_parent_fallback(const AnalysisData& data, TableIndex table);

// A field with a known type: name, type, optional flag.
struct TypedField {
  std::string name;
  core::ValueType type;
  bool optional = false;
  friend bool operator==(const TypedField&, const TypedField&) = default;
};
// Parents first, then extends, then the own fields; a later field replaces an
// earlier one of the same name and moves to the end.
void collect_typed_fields(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                          std::vector<TypedField>& out, IdSet<TableIndex>& visited);
std::vector<TypedField> collect_table_fields(const AnalysisData& data, ResolvedTypes resolved, TableIndex table);
// The same fields read in place: the pass memo's list when one is open (valid while it
// is), else `own` filled with them.
const std::vector<TypedField>& table_fields_in(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                                               std::vector<TypedField>& own);
// collect_table_fields over the context's resolved types.
std::vector<TypedField> class_typed_fields(const AnalysisData& data, TableIndex table);

}  // namespace orvane::engine::analysis
