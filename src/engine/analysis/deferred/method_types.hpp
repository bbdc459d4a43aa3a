// The types other files give the methods of shared class tables, cached per writer file.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/method_type_request.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

// The type the writer files of shared method value `value` give it, united with nil kept;
// none unless every writer gives one, and always none inside a deferred context. Every
// consulted writer's dependencies are added to `deps`, also when the answer is none.
std::optional<core::ValueType> resolve_deferred_method(const model::StoreRef& index, model::ExprId value,
                                                       PathSet& deps);

// Analyses `path` on demand (caller holds the file's claim) and records the method types it
// gives; the record is cached unless the file was invalidated meanwhile or already has one.
// Null when the file cannot be analysed.
std::shared_ptr<const MethodTypes> compute_method_types(const model::StoreRef& index, std::string_view path);

// The method-type requests of a finished writer analysis, in the order they are answered:
// values it took over, fields it only clears, its overlay of store tables, its mirrored tables.
// `pairs` are the writer's tables paired with the store tables they stand for.
std::vector<MethodTypeRequest> method_type_requests_of(const FileAnalysis& writer, std::span<const TablePair> pairs);

}  // namespace orvane::engine::analysis::deferred
