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

// The events of the registry a registration call is made on, for the string at the call's
// event-argument position (`callback_event_args` of the store names the methods and their
// positions); `known` is set when every registration of that registry listed the same full set.
// None when the string is no such argument or the store knows no registry under the receiver's key.
std::optional<CallbackEventAnswer> complete_callback_event(const FileAnalysis& file, const syntax::SyntaxToken& string,
                                                           const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::analysis::queries
