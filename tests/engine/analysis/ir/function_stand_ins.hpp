// Test helper standing in for the function statement, return and if handlers, so that
// function annotations, entry versions and function ends are seen through whole builds.
#pragma once

#include <string_view>

#include "engine/analysis/ir/walk.hpp"
#include "ir_fixture.hpp"

namespace orvane::engine::analysis::testing {

// `function f()`, `local function f()` and `function T:m()` (owner T): a local symbol for a
// plain name, the record, its annotations, and the body queued as a frame.
void stand_in_function_statement(ir::StatementSite& site);
// Each value in its own return slot of the enclosing function, declared in the current scope.
void stand_in_return(ir::StatementSite& site);
// Each branch walked in a scope of its own; nothing is joined.
void stand_in_if(ir::StatementSite& site);

// The stand-in walk steps with the three above.
const ir::WalkSteps& function_steps();

Built build_functions(std::string_view source, ir::AnalysisOptions options = {},
                      std::shared_ptr<const ir::NarrowingHooks> hooks = nullptr);

// The file function whose definition starts with `head` (e.g. "function f").
FunctionIndex function_named(const AnalysisContext& ctx, std::string_view head);

}  // namespace orvane::engine::analysis::testing
