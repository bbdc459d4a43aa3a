// Scope: one lexical scope; ScopeRange: the byte range it covers.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/symbol_name.hpp"

namespace orvane::engine::analysis::model {

struct Scope {
  // Absent only for a root scope; every scope-chain walk stops there.
  std::optional<ScopeIndex> parent;
  // The names declared in this scope.
  SymbolMap symbols;
  // The order counter's value when the scope was opened.
  std::uint32_t version_mark = 0;
  // Set on the body scopes of while, repeat, numeric for and generic for.
  bool is_loop = false;
  friend bool operator==(const Scope&, const Scope&) = default;
};

// A file's own scopes, indexed by ScopeIndex; entry 0 is the root scope.
using ScopeList = ChunkedVec<Scope>;

struct ScopeRange {
  TextSize start = 0;
  TextSize end = 0;  // exclusive
  ScopeIndex scope;
  friend bool operator==(const ScopeRange&, const ScopeRange&) = default;
};

}  // namespace orvane::engine::analysis::model
