// The type relation that needs the file's analysis: whether a value of type A may
// stand where B is expected when the core assignability test has failed (enum
// tables, inheritance, table shapes, unions and intersections of those).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/field_mismatches.hpp"

namespace orvane::engine::analysis {

bool is_subtype(const AnalysisData& data, ResolvedTypes resolved, const core::ValueType& a,
                const core::ValueType& b);

// `is_subtype` of two table types, which for an anonymous table against a class compares
// them field by field: `mismatches` then gets that comparison's list, equal to
// `field_mismatches(a, b)`, so that a failed check need not compare again for its
// explanation. It stays empty when the comparison took another way, or when a comparison
// met under way could have made the list differ from a fresh one.
bool is_table_subtype_explained(const AnalysisData& data, ResolvedTypes resolved, const core::ValueType& a,
                                const core::ValueType& b, std::optional<std::vector<FieldMismatch>>& mismatches);

// A fits B: assignable by the core rules, or else a subtype.
bool type_fits(const AnalysisData& data, ResolvedTypes resolved, const core::ValueType& a,
               const core::ValueType& b);

// The class instance `a` carries the typed fields of the shape `b` compatibly. A
// comparison that reaches itself again on the same thread holds.
bool conforms_to_field_shape(const AnalysisData& data, ResolvedTypes resolved, TableIndex a, TableIndex b);

// The string literals a key type stands for; none unless it is made only of them.
std::optional<StringSet> string_literal_key_set(const core::ValueType& type);

}  // namespace orvane::engine::analysis
