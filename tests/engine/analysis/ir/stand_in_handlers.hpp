// Test helper standing in for the statement handlers still to come: `local` names with
// their values, assignments to plain names, call statements, `local function`, and a
// walk-step table that records the order of work.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/ir/walk.hpp"
#include "ir_fixture.hpp"

namespace orvane::engine::analysis::testing {

void stand_in_local(ir::StatementSite& site);
void stand_in_assignment(ir::StatementSite& site);
void stand_in_call(ir::StatementSite& site);
void stand_in_local_function(ir::StatementSite& site);

// The walk's own steps with the stand-ins for locals, assignments, calls and functions.
ir::WalkSteps stand_in_steps();

// The IR build of a snippet walked with stand_in_steps().
Built walk_with_stand_ins(std::string_view source, StoreRef store = TestStoreBuilder().build());

// `steps` with every handler and step also noting what it did, in order.
ir::WalkSteps recording(ir::WalkSteps steps, std::vector<std::string>& log);

}  // namespace orvane::engine::analysis::testing
