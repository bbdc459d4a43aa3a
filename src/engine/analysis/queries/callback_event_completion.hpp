// The events a callback registry registers, for a string passed as the event argument of
// one of its registration methods.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct CallbackEventAnswer {
  std::unordered_set<std::string> events;
  // The registry is known, so an event outside `events` is an error.
  bool known = false;
};

// None when the string is no event argument of a registration call. No reader answers
// yet: completion inside such calls is not built, so every string gets none.
std::optional<CallbackEventAnswer> complete_callback_event(const FileAnalysis& file, const syntax::SyntaxToken& string,
                                                           const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::analysis::queries
