// table_shape_type: a call's result type re-targeted to the table that holds the
// call's result in this file, so later writes to that table show in the type.
#pragma once

#include "core/value_type.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

// Every table member (Table with or without id, TableShape) of `type` becomes
// Table of `table`; other members stay; a union is built again.
core::ValueType table_shape_type(model::TableIndex table, const core::ValueType& type);

}  // namespace orvane::engine::analysis
