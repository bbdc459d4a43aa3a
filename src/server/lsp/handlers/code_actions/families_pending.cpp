// Fix families still to come answer nothing.
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {

OptionalAction extract_to_local(const ActionDocument&, const Range&) { return std::nullopt; }
OptionalAction extract_to_function(const ActionDocument&, const Range&) { return std::nullopt; }

}  // namespace orvane::server::lsp::code_actions
