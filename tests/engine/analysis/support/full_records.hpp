// Test helper: analysis records with every member set, stored or kept in memory
// only, for the tests of their stored form.
#pragma once

#include <cstdint>

#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::testing {

model::DefNode def_at(std::uint32_t start);
model::SymbolVersion full_version();
model::FieldInfo full_field();
model::Function full_function();
model::TableInfo full_table();

}  // namespace orvane::engine::analysis::testing
