// The handlers of local declarations, assignments, function statements, returns,
// call statements and if-chains (loops and `do` blocks: loops.hpp).
#pragma once

#include "engine/analysis/ir/walk.hpp"

namespace orvane::engine::analysis::ir {

void handle_local_statement(StatementSite& site);
void handle_assignment(StatementSite& site);
void handle_function_statement(StatementSite& site);
void handle_return(StatementSite& site);
void handle_call_statement(StatementSite& site);
void handle_if_chain(StatementSite& site);

}  // namespace orvane::engine::analysis::ir
