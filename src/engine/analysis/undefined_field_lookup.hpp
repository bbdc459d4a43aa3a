// Whether a field read names something its receiver lacks: the tables a receiver can be,
// whether a name is a field of them, and whether they are strict enough to say so.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// The callees of the file's calls; built the first time a string receiver needs it.
using CalleeSetCache = std::optional<IdSet<ExprId>>;

// The tables a receiver of that type can be; none when the type is not precise enough
// (any, a shape, no table id, a string method callee, ...). One id may appear twice.
std::optional<std::vector<TableIndex>> undefined_field_candidates(const AnalysisData& data,
                                                                  const core::ValueType& receiver_type,
                                                                  ExprId receiver, ExprId access,
                                                                  CalleeSetCache& callees);
// The same into `out`, cleared first, so that a caller asking for many reads keeps one list;
// false (and `out` unspecified) where the above gives none.
bool undefined_field_candidates_into(const AnalysisData& data, const core::ValueType& receiver_type, ExprId receiver,
                                     ExprId access, CalleeSetCache& callees, std::vector<TableIndex>& out);

// The name is a field of some candidate (own fields and hierarchy, an admitting key type,
// a parent's field), or a global when a candidate is the global table.
bool field_exists_on_candidates(const AnalysisData& data, const std::vector<TableIndex>& candidates,
                                std::string_view name);

// A table keyed by this type accepts the name as a key.
bool key_type_admits_name(const core::ValueType& key_type, std::string_view name);

// Some candidate has a class name, else some candidate is closed with fields and neither
// key nor value type.
bool candidates_are_strict(const AnalysisData& data, const std::vector<TableIndex>& candidates);

// Appends the ids when the type is made only of tables without a key type (through
// aliases and intersections); false otherwise.
bool collect_keyless_table_ids(const AnalysisData& data, const core::ValueType& type, std::vector<TableIndex>& out);

}  // namespace orvane::engine::analysis
