// The guard facts a function's boolean result implies about its parameters.
#pragma once

#include <string>
#include <vector>

#include "core/overload.hpp"

namespace orvane::core {

// One fact about one parameter, or about a field path below it.
struct GuardFact {
  std::string param;
  // Field names after the parameter; empty when the fact is about the parameter itself.
  std::vector<std::string> chain;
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
