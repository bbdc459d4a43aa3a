// The guard facts a function's boolean result implies about its parameters.
#pragma once

#include <string>
#include <vector>

#include "core/boxed_vector.hpp"
#include "core/overload.hpp"
#include "core/small_string.hpp"

namespace orvane::core {

// One fact about one parameter, or about a field path below it, in 32 bytes: a parameter name
// fits in line, the condition is one word and most facts have no chain.
struct GuardFact {
  SmallString param;
  // Field names after the parameter; empty when the fact is about the parameter itself.
  BoxedVector<std::string> chain;
  GuardCondition kind = GuardCondition::truthy();
  friend bool operator==(const GuardFact&, const GuardFact&) = default;
};

// The facts when the function returns a truthy and a falsy value, in the order found.
// A function without any fact has no InferredGuard at all.
struct InferredGuard {
  std::vector<GuardFact> when_true;
  std::vector<GuardFact> when_false;
  friend bool operator==(const InferredGuard&, const InferredGuard&) = default;
};

}  // namespace orvane::core
