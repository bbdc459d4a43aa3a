// Assignment statements: targets, values, field paths and dynamic keys.
#include "engine/analysis/ir/statement_handlers.hpp"

namespace orvane::engine::analysis::ir {

// Nothing is recorded for the statement yet.
void handle_assignment(StatementSite&) {}

}  // namespace orvane::engine::analysis::ir
