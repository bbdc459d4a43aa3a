// Return statements: the function's return slots.
#include "engine/analysis/ir/statement_handlers.hpp"

namespace orvane::engine::analysis::ir {

// Nothing is recorded for the statement yet.
void handle_return(StatementSite&) {}

}  // namespace orvane::engine::analysis::ir
