// Whether a value is the function a `function T:name()` or `function T.name(self)`
// statement binds on a table.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// The value is a function literal with a `self` first parameter, defined by a statement
// whose name is `<root>.name` or `<root>:name` with the root denoting `table`.
bool resolve_method_self(const AnalysisData& data, ExprId value, TableIndex table, std::string_view name);

}  // namespace orvane::engine::analysis::ir
