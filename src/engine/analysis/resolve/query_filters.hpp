// The small filters and the text piece the editor queries take from resolution: pure
// functions over a finished analysis (a display type the caller worked out is passed in).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::resolve {

// Hover lines of a function's returns: "@*return* `name` — text" or "@*return* — text",
// one per return with a description.
std::vector<std::string> return_description_lines(const model::Function& function);

// The candidates whose lower-case form begins with the prefix; the prefix is taken as typed.
std::vector<std::string> names_with_prefix(std::span<const std::string> candidates, std::string_view prefix);

// The expressions except those whose displayed type is an empty table type; an expression
// without a displayed type stays.
using DisplayTypeOf = std::function<std::optional<core::ValueType>(ExprId)>;
std::vector<ExprId> without_empty_table_exprs(const AnalysisData& data, std::span<const ExprId> exprs,
                                              const DisplayTypeOf& display_type);

// Only the most derived tables: a table type goes when another listed table derives from it.
std::vector<core::ValueType> most_derived_tables(const AnalysisData& data, std::span<const core::ValueType> types);

// Whether a type may appear in a type text: not a table the store excludes.
bool shown_in_type_text(const AnalysisData& data, const core::ValueType& type);

// Of the symbols, the return slots of `position` that have versions, each with whether its
// first version takes a call's value.
std::vector<std::pair<SymbolIndex, bool>> return_slot_sources(const AnalysisData& data,
                                                              std::span<const SymbolIndex> symbols,
                                                              std::uint64_t position);

// Whether an annotation text embedded in a string is `secret<T>`, or a union with such a member.
bool is_embedded_secret_annotation(std::string_view text);

// The tables that have a field (own or inherited) named by the text.
std::vector<TableIndex> tables_with_field(const AnalysisData& data, std::span<const TableIndex> tables,
                                          std::string_view name);

// The types except `Any` and the unions and intersections that hold `Any` at any depth.
std::vector<core::ValueType> without_any_types(std::span<const core::ValueType> types);

}  // namespace orvane::engine::analysis::resolve
