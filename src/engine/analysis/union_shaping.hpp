// Shaping unions of table types: merging tables that are the same by name or shape,
// dropping tables another member covers, folding a base class into its subclass,
// narrowing the owners of a field access, and why a table literal misses a class.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/field_mismatches.hpp"

namespace orvane::engine::analysis {

core::ValueType dedup_union_tables(const AnalysisData& data, core::ValueType type);
std::vector<core::ValueType> drop_covered_tables(const AnalysisData& data, std::vector<core::ValueType> types);
void drop_open_tables_when_mixed(const AnalysisData& data, std::vector<core::ValueType>& types);
void fold_ancestor_tables(const AnalysisData& data, std::vector<core::ValueType>& types);

// Of the candidate owners of a field, those outside the store's call-result tables,
// and those inside only while the field is not firmly declared elsewhere.
std::vector<TableIndex> filter_field_owner_candidates(const AnalysisData& data, std::vector<TableIndex> candidates,
                                                      std::string_view name, bool force);

// The expressions that make up a field's value, and whether the value expression was left out.
struct FieldAssignedExprs {
  std::vector<ExprId> exprs;
  bool value_left_out = false;
  friend bool operator==(const FieldAssignedExprs&, const FieldAssignedExprs&) = default;
};
FieldAssignedExprs field_assigned_exprs(const AnalysisData& data, ExprId value, std::span<const ExprId> others,
                                        bool others_only);
// Whether `exprs` is the list `field_assigned_exprs` gives, and its `value_left_out` then;
// without expressions that expand into their sources the list is not built.
std::optional<bool> field_assigned_exprs_match(const AnalysisData& data, ExprId value, std::span<const ExprId> others,
                                               bool others_only, std::span<const ExprId> exprs);

// Why a table literal does not fit the class type (a table, union or intersection);
// none when it fits or does not apply.
std::optional<std::vector<FieldMismatch>> compare_table_shapes(const AnalysisData& data, ResolvedTypes resolved,
                                                               const core::ValueType& literal,
                                                               const core::ValueType& class_type);

}  // namespace orvane::engine::analysis
