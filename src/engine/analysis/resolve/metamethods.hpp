// Metamethods of tables: the return type of the function a table or its
// metatable stores under a metamethod name, and the names of the operators.
#pragma once

#include <optional>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// "__add" for `+` and so on; none for operators without a metamethod. Unary
// minus is asked by its own name ("__unm"), `#` by "__len".
std::optional<std::string_view> binary_metamethod_name(OperatorCode op);

// The first declared return type of the metamethod's function: the metatable's
// own field first, then the table's own field; none without a function id or a
// declared return.
std::optional<core::ValueType> metamethod_return_type(const AnalysisContext& ctx, TableIndex table,
                                                      std::string_view name);

}  // namespace orvane::engine::analysis::resolve
