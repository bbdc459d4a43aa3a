// The method types a writer file gives shared method values: the requests gathered from
// its tables and their self-contained types.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/deferred/method_type_request.hpp"

namespace orvane::engine::analysis::deferred {

// The request one field of the writer's table makes against the store table, if any.
using MethodRequestForField = std::function<std::optional<MethodTypeRequest>(
    model::TableIndex store_table, std::string_view name, const model::FieldInfo& field)>;

// Appends, in the fields' order, the request each field makes.
void collect_method_requests(std::vector<MethodTypeRequest>& requests, const model::FieldMap& fields,
                             model::TableIndex store_table, const MethodRequestForField& request_for_field);
// The same with the real step: `method_request_for_field` against the file's store, a field
// counting as a method definition when its value is a function whose first parameter is `self`
// (a colon definition, or `self` spelled out). A store table past the store's end asks nothing.
void collect_method_requests(std::vector<MethodTypeRequest>& requests, const model::FieldMap& fields,
                             model::TableIndex store_table, const AnalysisData& file);

// The writers' type list folded into one type (nil kept), or none.
using WriterTypesFold = std::function<std::optional<core::ValueType>(std::vector<core::ValueType>)>;

// Shared expression id to its type: a request with a record takes the record's display type
// made self-contained and folded; one without a record gives nil; nothing when a step gives
// nothing. A later request for the same id replaces an earlier one.
std::unordered_map<std::uint64_t, core::ValueType, core::IdHash> method_request_types(
    const std::vector<MethodTypeRequest>& requests, const AnalysisData& analysis,
    const model::PreResolvedGlobals& index, std::optional<std::string> path, const HarvestTableMap& mirror,
    const WriterTypesFold& fold);
// The same, folding with `union_writer_types` with nil kept.
std::unordered_map<std::uint64_t, core::ValueType, core::IdHash> method_request_types(
    const std::vector<MethodTypeRequest>& requests, const AnalysisData& analysis,
    const model::PreResolvedGlobals& index, std::optional<std::string> path, const HarvestTableMap& mirror);

}  // namespace orvane::engine::analysis::deferred
