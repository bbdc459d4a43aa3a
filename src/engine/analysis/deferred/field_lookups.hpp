// The field lookups that type resolution asks while it reads a field that other files write:
// each asks its resolver once per analysis and stores the answer in the file's own records.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/deferred/resolvers.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

// Each lookup returns whether it stored a type (the caller then reads the field again).

// A field whose store value expression has writer files: their union, on the owner.
bool deferred_field_owner_lookup(AnalysisContext& ctx, model::TableIndex table, std::string_view name);
// A field of a store class whose class has writer files: the member type they give.
bool deferred_field_write_lookup(AnalysisContext& ctx, model::TableIndex table, std::string_view name);
// A store class field whose value has writer sites: the type those sites build.
bool deferred_class_field_lookup(AnalysisContext& ctx, model::TableIndex table, std::string_view name);
// A method-style store field of a class whose writers define the method.
bool deferred_method_owner_check(AnalysisContext& ctx, model::TableIndex table, std::string_view name);

// The store table the own table mirrors, when the own table lacks the field and the mirror has it.
std::optional<model::TableIndex> mirrored_table_with_field(const AnalysisContext& ctx, model::TableIndex table,
                                                           std::string_view name);

// A field holding a store class table folds its other candidates into one type widened with
// that table; any other value leaves the candidates as they are.
std::vector<core::ValueType> collapse_field_candidates(const AnalysisContext& ctx, model::ExprId value,
                                                       std::vector<core::ValueType> candidates);

// After the last resolution round: copies onto mirroring own tables the types this analysis
// gave their store owners' fields.
void settle_deferred_class_fields(AnalysisContext& ctx);

// The writer sites (file, byte offset) of a class field's store value, in the store's order;
// empty when the value is not listed.
std::vector<WriterSite> class_field_writer_sites(const model::PreResolvedGlobals& store, model::ExprId value);

// The type the writer sites of a class field's store value build; none when not listed.
std::optional<core::ValueType> deferred_class_field_type(const model::StoreRef& index, model::ExprId value);

}  // namespace orvane::engine::analysis::deferred
