// Whether a text can be left out of a warm-up restricted to some changed names.
#pragma once

#include <string_view>

#include "workspace/worker_pool.hpp"

namespace orvane::workspace {

// True when no name occurs in the text as a whole identifier; true for no names.
template <class Names>
bool mentions_none_of(std::string_view text, const Names& names) {
  return !mentions_any_identifier(text, names);
}

}  // namespace orvane::workspace
