// Type rewrites and tests the deferred lookups share: tying a member type to its class
// table, the class table a field holds, and the shared functions a type names.
#pragma once

#include <optional>

#include "core/ids.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

// The member type as an instance of class table `table`: a bare table becomes the class
// table, an intersection gains it, anything else is intersected with it; nil stays outside.
ValueType merge_with_class_table(const ValueType& type, core::TableIndex table);

// The store table the field holds (declared type, else its constant value, nil aside) and
// whether that table is a class; none when the field holds no store table.
struct FieldClassTable {
  bool is_class = false;
  core::TableIndex table;
};
std::optional<FieldClassTable> class_table_of_field(const AnalysisData& analysis, const model::FieldInfo& field);

// Adds every store function id the type names, through unions, intersections and the
// parameters and returns of signatures.
void collect_shared_function_ids(const ValueType& type, model::IdSet<FunctionIndex>& out);

}  // namespace orvane::engine::analysis::deferred
