// Questions about types and expressions that several type rules share: the explanation a
// mismatch message carries, small type predicates, and the calls a value comes from.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/field_mismatches.hpp"

namespace orvane::engine::diagnostics {

// Appends "; missing field(s): ..." and "; wrong type for field(s): ..." when an anonymous
// table value differs from the named class (or class member of a union or intersection)
// it is compared with; otherwise the message stays as it is.
void append_mismatch_explanation(std::string& message, const analysis::FileAnalysis& file,
                                 const core::ValueType& actual, const core::ValueType& expected);

// The text of a difference list: missing names, then wrong-type entries, each part sorted
// by bytes and listed whole.
void append_field_differences(std::string& message, const analysis::FileAnalysis& file,
                              const std::vector<analysis::FieldMismatch>& differences);

// `any` or a type variable, also as a union member or under a wrapper (not through
// intersections).
bool type_contains_any_or_generic(const core::ValueType& type);

// A table shape with a key type or a table whose record has an index type, also as a
// union or intersection member.
bool type_has_index_signature(const analysis::FileAnalysis& file, const core::ValueType& type);

// A function (known or not) or function signature, also as a member or under a wrapper.
bool type_contains_function(const core::ValueType& type);

// Adds the (start, end) range of every call the expression's value comes from, following
// symbol versions, view wrappers and branch merges; nothing past depth 16.
void collect_call_origins(analysis::ExprId expr, const analysis::FileAnalysis& file,
                          std::set<std::pair<std::uint32_t, std::uint32_t>>& out, std::uint32_t depth);

}  // namespace orvane::engine::diagnostics
