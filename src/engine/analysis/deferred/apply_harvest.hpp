// Combining the field harvests of a table's writer files into one verdict per field.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

// What one writer file says about the fields it writes.
struct WriterHarvest {
  std::string path;
  std::uint8_t mark = 0;  // carried unchanged into the verdicts
  std::shared_ptr<const FieldWriteHarvest> fields;
};

// Table name to the merged verdicts on its fields.
using HarvestedTables = NameMap<TableFields>;

// One verdict per (table, field) that any writer mentions. Pure: reads the harvests and the
// store only. Writer lists in the verdicts are sorted by path.
HarvestedTables apply_harvest(const model::PreResolvedGlobals& store, std::span<const WriterHarvest> harvests);

// The field's type from its harvested types and nested members. With `check`, an untyped
// write that leaves a bare table (alone or inside a union or intersection) gives nothing.
std::optional<ValueType> field_harvest_to_type(const model::PreResolvedGlobals& store, const FieldHarvest& harvest,
                                               bool check);

}  // namespace orvane::engine::analysis::deferred
