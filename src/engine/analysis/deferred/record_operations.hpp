// Small operations over the cross-file records: equalities, the merged-field lookups,
// the writer walk of keyed lookups and the per-field steps of applying a harvest.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/method_type_request.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::deferred {

// A table without id, or a union or intersection holding one at any depth.
bool contains_bare_table(const ValueType& type);

// Field count and, name by name, equal verdicts.
bool table_fields_equal(const TableFields& a, const TableFields& b);
// Same kind, and equal maps (types structurally); a null harvest reads as an empty one.
bool harvest_refs_equal(const HarvestRef& a, const HarvestRef& b);

// The merged type of a field when the field was enriched by `path` as its only writer.
std::optional<ValueType> harvest_entry_by_name_b(std::string_view field, std::string_view path,
                                                 const TableFields& fields);
// The extended type when `path` is one of the field's writers, else the merged type.
std::optional<ValueType> harvest_entry_by_name_c(std::string_view field, std::string_view path,
                                                 const TableFields& fields);

// The position of the next file at or after `from` that lies under `root` (component-wise;
// every file without a root) and is not `skip` as a path; none at the end of the list.
std::optional<std::size_t> next_kept_candidate(std::span<const std::string> files, std::size_t from,
                                               std::optional<std::string_view> root,
                                               std::optional<std::string_view> skip);
std::optional<std::size_t> next_kept_candidate(std::span<const model::WriterEntry> files, std::size_t from,
                                               std::optional<std::string_view> root,
                                               std::optional<std::string_view> skip);

// The field of a store table as a foreign field: its own type, else the type of its
// constant store value; none when neither exists.
std::optional<std::pair<std::string, ValueType>> field_entry_type(const model::PreResolvedGlobals& store,
                                                                  std::string_view name,
                                                                  const model::FieldInfo& field);

// A method value of a store table that another file writes, with the writer file's field
// record when that record is the method definition; no record when the file only stores nil.
// Whether the file field is defined method-style (its definition takes the receiver as self).
using MethodStyleTest = std::function<bool(const model::FieldInfo&)>;
std::optional<MethodTypeRequest> method_request_for_field(const model::PreResolvedGlobals& store,
                                                          const model::TableInfo& store_table,
                                                          std::string_view name,
                                                          const model::FieldInfo& file_field,
                                                          const AnalysisData& file,
                                                          const MethodStyleTest& method_style);

}  // namespace orvane::engine::analysis::deferred
