// The display walk's limits and the field operations beside display.hpp: which
// expressions stand for a field, the candidates of an `any` field, and the unions
// of table value types and return slots that the walk falls back on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::queries {

// A walk step at this depth or deeper shows no type (stored types still answer).
inline constexpr std::uint64_t DISPLAY_DEPTH_LIMIT = 20'000;

// The expressions whose display types stand for a field without a type, and whether
// the list leaves the value expression out.
struct FieldValueExprs {
  std::vector<ExprId> exprs;
  bool only_definitions = false;
  friend bool operator==(const FieldValueExprs&, const FieldValueExprs&) = default;
};
FieldValueExprs field_value_exprs(const AnalysisData& data, ResolvedTypeView resolved, const FieldInfo& field);
// The same inside a display walk: the expressions are displayed with copies of the walk's
// visited set, below its depth, so a field whose value reads the field again ends.
FieldValueExprs field_value_exprs(const AnalysisData& data, ResolvedTypeView resolved, const FieldInfo& field,
                                  const VisitedSet& visited, std::uint64_t depth);

// Feeds the value expression and the defining expressions, displayed at depth + 1 with
// `visited`, to type resolution's collector and appends its types to `candidates` (no
// repeats). True when one of the collector's types is not `any`.
bool field_value_candidates(const AnalysisData& data, ResolvedTypeView resolved, const FieldInfo& field,
                            std::vector<core::ValueType>& candidates, VisitedSet& visited, std::uint64_t depth);

// Whether the symbol is an optional parameter of one of the file's functions (false for
// a store symbol or one no function lists).
bool param_is_optional(const AnalysisData& data, SymbolIndex symbol);

// Whether every type name inside the annotation is a built-in name or a class or alias
// of the file or the store.
bool annotation_names_resolve(const AnalysisData& data, const annotations::AnnotationType& annotation);

// The type arguments of an annotation that names a known class with arguments, also
// under a non-nil mark or beside `nil` in a union; none otherwise.
std::optional<std::vector<annotations::AnnotationType>> class_type_args(const AnalysisData& data,
                                                                        const annotations::AnnotationType& annotation);

// The union of the tables' element types (each read as its own value type); none when no
// table has one.
std::optional<core::ValueType> union_table_types(const AnalysisData& data, std::span<const TableIndex> tables);

// The type of a called function's return slot as the display walk shows it: `any` from a
// slot that returns a call gives way to a known type of another slot; untyped slots are skipped.
std::optional<core::ValueType> display_return_slot_type(const AnalysisData& data, std::span<const SymbolIndex> rets,
                                                        std::uint64_t index);

}  // namespace orvane::engine::analysis::queries
