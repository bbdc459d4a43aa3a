// Finding the table that owns a field, across own tables, their store mirrors and parents,
// and writing a field's type without ever changing a store record.
#pragma once

#include <optional>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::deferred {

// The table's field map holds the name; for a store table the file's overlay copy counts first.
bool table_has_field(const AnalysisContext& ctx, model::TableIndex table, std::string_view name);

// The owner and the field record to look up. No record when the owner is a store table whose
// overlay copy already holds the field (this file has written it).
struct FieldOwnerRecord {
  model::TableIndex owner;
  std::optional<model::FieldInfo> record;
};
// The table itself when it has the field, else its first direct parent that has it; none
// when neither has it.
std::optional<FieldOwnerRecord> find_field_owner_record(const AnalysisContext& ctx, model::TableIndex table,
                                                        std::string_view name);

// The table whose record a class-member lookup asks about: the table, its store mirror when
// the own field only carries the mirror's store value, else the first direct parent with
// the field. None when not found.
std::optional<model::TableIndex> find_field_owner(const AnalysisContext& ctx, model::TableIndex table,
                                                  std::string_view name);

// Sets the field's type, dropping the old one. A store table gets an overlay copy of its
// record (a missing field is a broken invariant); an own table's missing field drops the
// type. An own table standing for the add-on namespace table also seeds the add-on table's
// overlay copy of the same field, once.
void store_field_type(AnalysisContext& ctx, model::TableIndex table, std::string_view name, core::ValueType type);

}  // namespace orvane::engine::analysis::deferred
