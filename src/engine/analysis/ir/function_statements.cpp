// Function definition statements: local, global, dotted and method names.
#include "engine/analysis/ir/statement_handlers.hpp"

namespace orvane::engine::analysis::ir {

// Nothing is recorded for the statement yet.
void handle_function_statement(StatementSite&) {}

}  // namespace orvane::engine::analysis::ir
