// Local declaration statements: names, values, declared types and aliases.
#include "engine/analysis/ir/statement_handlers.hpp"

namespace orvane::engine::analysis::ir {

// Nothing is recorded for the statement yet.
void handle_local_statement(StatementSite&) {}

}  // namespace orvane::engine::analysis::ir
