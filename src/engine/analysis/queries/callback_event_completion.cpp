// Answers none until event completion reads the registration calls.
#include "engine/analysis/queries/callback_event_completion.hpp"

namespace orvane::engine::analysis::queries {

std::optional<CallbackEventAnswer> complete_callback_event(const FileAnalysis& /*file*/,
                                                           const syntax::SyntaxToken& /*string*/,
                                                           const syntax::SyntaxTree& /*tree*/) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
