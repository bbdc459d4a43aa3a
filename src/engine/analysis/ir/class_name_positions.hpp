// Where a call's class name or keyed entry name stands among its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// Ascending argument positions without repeats that may carry a class-creating
// function's class name: parameters annotated with a string capture (`T`), counted
// after a leading receiver entry for a method call; with `overloads`, also the
// parameters of the function's callable overloads typed with the `defclass` variable.
std::vector<std::uint64_t> class_name_arg_positions(const Function& function, bool method_call,
                                                    std::string_view defclass, bool overloads);

// For a plain-syntax call of a one-name callee listed in `positions` (name to a
// 1-based argument position): that argument's string literal text, unquoted.
std::optional<std::string> lower_scanned_function_global(const syntax::SyntaxNode& call,
                                                         const StringMap<std::uint64_t>& positions);

}  // namespace orvane::engine::analysis::ir
