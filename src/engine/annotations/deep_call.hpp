// Runs one recursive step of the annotation code through the stack-growth facility.
#pragma once

#include <utility>

#include "platform/grow_stack.hpp"

namespace orvane::engine::annotations::detail {

// Calls `fn` on the current stack, or on a fresh segment when the stack runs low.
template <class F>
decltype(auto) deep_call(F&& fn) {
  return platform::grow_stack(std::forward<F>(fn));
}

}  // namespace orvane::engine::annotations::detail
