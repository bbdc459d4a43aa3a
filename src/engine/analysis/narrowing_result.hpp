// What narrowing leaves for later readers (NarrowingResult) and its own working
// state (NarrowingState); the narrowing subsystem fills both.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/expr.hpp"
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

// The facts a test established on the results of one call, by return position.
using GroupFacts = std::vector<std::pair<std::uint64_t, model::NarrowKind>>;
// The symbols that received a call's results, by return position.
using ResultMembers = std::vector<std::pair<std::uint64_t, model::SymbolIndex>>;

// How a callee's results go together: narrowing applies overloads now, has nothing
// to do, or waits until the callee or its returns are typed.
enum class CorrelationKind : std::uint8_t { ReturnOverloads = 0, NoCorrelation = 1, Deferred = 2 };

// The results of one call that symbols still hold in a scope.
struct CorrelatedGroup {
  model::ExprId callee;
  ResultMembers members;
  model::TextSize call_start = 0;
  model::TextSize call_end = 0;
  friend bool operator==(const CorrelatedGroup&, const CorrelatedGroup&) = default;
};

// A test of one call result whose callee had no type yet; resolution completes it.
struct DeferredCorrelation {
  ResultMembers members;
  GroupFacts facts;
  model::ExprId callee;
  model::TextSize call_start = 0;
  model::TextSize call_end = 0;
  model::ScopeIndex scope;
  friend bool operator==(const DeferredCorrelation&, const DeferredCorrelation&) = default;
};

// `symbol == expr` holding in `scope`, with `expr` not typed when it was met.
struct EqualityRecord {
  model::SymbolIndex symbol;
  model::ExprId expr;
  model::ScopeIndex scope;
  friend bool operator==(const EqualityRecord&, const EqualityRecord&) = default;
};

// A name compared with a string literal (`text`) in `scope`.
struct StringEqualityTest {
  std::string text;
  model::SymbolIndex symbol;
  model::ScopeIndex scope;
  friend bool operator==(const StringEqualityTest&, const StringEqualityTest&) = default;
};

struct NarrowingState {
  // Queues that resolution's inner phase works through.
  std::vector<DeferredCorrelation> deferred_correlations;
  std::vector<EqualityRecord> equality_records;
  std::vector<StringEqualityTest> string_equality_tests;
};

}  // namespace orvane::engine::analysis
