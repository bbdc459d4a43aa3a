// If chains: conditions, branch scopes and the records of their joins.
#include "engine/analysis/ir/statement_handlers.hpp"

namespace orvane::engine::analysis::ir {

// Nothing is recorded for the statement yet.
void handle_if_chain(StatementSite&) {}

}  // namespace orvane::engine::analysis::ir
