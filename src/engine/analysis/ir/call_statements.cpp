// Call statements: the call, asserts, narrowing and never-returning calls.
#include "engine/analysis/ir/statement_handlers.hpp"

namespace orvane::engine::analysis::ir {

// Nothing is recorded for the statement yet.
void handle_call_statement(StatementSite&) {}

}  // namespace orvane::engine::analysis::ir
