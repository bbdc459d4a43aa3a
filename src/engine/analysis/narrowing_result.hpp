// What narrowing leaves for later readers (NarrowingResult) and its own working
// state (NarrowingState); the narrowing subsystem fills both.
#pragma once

#include <vector>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

// A range of text whose conditions keep a value secret, in the scope that holds it.
struct SecretContextRecord {
  model::ScopeIndex scope;
  model::TextSize start = 0;
  model::TextSize end = 0;
  friend bool operator==(const SecretContextRecord&, const SecretContextRecord&) = default;
};

struct NarrowingResult {
  // The body scopes of the file's functions.
  model::IdSet<model::ScopeIndex> function_scopes;
  std::vector<SecretContextRecord> secret_contexts;
};

struct NarrowingState {};

}  // namespace orvane::engine::analysis
