// The table of a generic class instance: it derives from the class and carries the index
// types the arguments give; the file and the store conversions both build it.
#pragma once

#include <optional>
#include <utility>

#include "core/ids.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::model {

// Named like the class with its generic names and visibilities; the class, then the class's
// parents, are its parents. An instance with a value type is an array type.
inline TableInfo generic_instance_table(const TableInfo& cls, core::TableIndex class_id,
                                        std::optional<core::ValueType> key, std::optional<core::ValueType> value) {
  TableInfo table;
  table.base = class_id;
  table.parents.reserve(cls.parents.size() + 1);
  table.parents.push_back(class_id);
  table.parents.insert(table.parents.end(), cls.parents.begin(), cls.parents.end());
  table.name = cls.name;
  table.generic_params = cls.generic_params;
  table.field_visibility = cls.field_visibility;
  table.is_array_type = value.has_value();
  table.key_type = std::move(key);
  table.value_type = std::move(value);
  return table;
}

}  // namespace orvane::engine::analysis::model
