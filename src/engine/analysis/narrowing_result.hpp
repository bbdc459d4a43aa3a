// What narrowing leaves for later readers (NarrowingResult) and its own working
// state (NarrowingState); the narrowing subsystem fills both. The records that the
// context keeps live here, below narrowing, so the context can hold them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/flavor.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/dotted_definitions.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/scope_facts.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis {

// What one side of a condition says about a value (TypeIs and TypeIsNot carry a type).
enum class CondFactKind : std::uint8_t { NonNil = 0, Truthy = 1, TypeIs = 2, TypeIsNot = 3 };

struct ConditionFact {
  model::SymbolIndex symbol;
  CondFactKind kind = CondFactKind::NonNil;
  std::optional<core::ValueType> type;
  friend bool operator==(const ConditionFact&, const ConditionFact&) = default;
};

// A fact about a field path below a symbol: `base.path[0].path[1]...`.
struct PathFact {
  std::vector<std::string> path;
  model::SymbolIndex base;
  CondFactKind kind = CondFactKind::NonNil;
  std::optional<core::ValueType> type;
  friend bool operator==(const PathFact&, const PathFact&) = default;
};

// The identity of a value for secret matching.
struct SecretKeyNil {
  friend bool operator==(const SecretKeyNil&, const SecretKeyNil&) = default;
};
struct SecretKeySymbol {
  model::SymbolIndex symbol;
  model::TextSize def_start = 0;
  model::TextSize def_end = 0;
  friend bool operator==(const SecretKeySymbol&, const SecretKeySymbol&) = default;
};
struct SecretKeyPath {
  // Field names from the root outwards, the root excluded.
  std::vector<std::string> segments;
  model::SymbolIndex symbol;
  model::TextSize def_start = 0;
  model::TextSize def_end = 0;
  friend bool operator==(const SecretKeyPath&, const SecretKeyPath&) = default;
};
struct SecretKeyString {
  std::string text;
  friend bool operator==(const SecretKeyString&, const SecretKeyString&) = default;
};
struct SecretKeyNumber {
  std::string text;
  friend bool operator==(const SecretKeyNumber&, const SecretKeyNumber&) = default;
};
using SecretValueKey = std::variant<SecretKeyNil, SecretKeySymbol, SecretKeyPath, SecretKeyString, SecretKeyNumber>;

// The argument a clearing or satisfying call passed for a binding's guard parameter.
struct BoundArgument {
  SecretValueKey key;
  std::vector<std::string> callee_params;
  friend bool operator==(const BoundArgument&, const BoundArgument&) = default;
};
struct SecretClearEntry {
  std::vector<std::string> predicates;
  std::vector<BoundArgument> bindings;
  model::TextSize start = 0;
  model::TextSize end = 0;
  friend bool operator==(const SecretClearEntry&, const SecretClearEntry&) = default;
};
struct SecretSatisfyEntry {
  std::string precondition;
  std::vector<BoundArgument> bindings;
  model::TextSize start = 0;
  model::TextSize end = 0;
  friend bool operator==(const SecretSatisfyEntry&, const SecretSatisfyEntry&) = default;
};
// The field `field` read from the value `receiver` is accessible.
struct SecretFieldEntry {
  std::string field;
  SecretValueKey receiver;
  model::TextSize start = 0;
  model::TextSize end = 0;
  friend bool operator==(const SecretFieldEntry&, const SecretFieldEntry&) = default;
};

// What is known about secret values at a position.
struct SecretContext {
  std::vector<SecretClearEntry> cleared;
  std::vector<SecretSatisfyEntry> satisfied;
  std::vector<SecretFieldEntry> fields;
  bool all_cleared = false;
  // Restriction bits known not to be active (core::RestrictionBits).
  std::uint8_t inactive_restrictions = 0;

  bool empty() const noexcept {
    return !all_cleared && inactive_restrictions == 0 && cleared.empty() && satisfied.empty() && fields.empty();
  }
  friend bool operator==(const SecretContext&, const SecretContext&) = default;
};

// A secret context holding over [start, end) of its owning scope.
struct SecretRange {
  SecretContext context;
  model::ScopeIndex scope;
  model::TextSize start = 0;
  model::TextSize end = 0;
  friend bool operator==(const SecretRange&, const SecretRange&) = default;
};

class ScopeLocator;

// Lookups by offset over the secret ranges and by root symbol over the field-assignment
// records, built once the IR build ends (both lists only grow during the build). Each
// part covers the first `ranges` / `assignments` entries; readers scan any later ones.
struct SecretRangeIndex {
  std::size_t ranges = 0;
  // Positions in the range list ordered by start (ties by position), and their starts.
  std::vector<std::uint32_t> by_start;
  std::vector<model::TextSize> starts;
  // A max-end tree over `by_start`: leaf i at `leaves + i`, node n over 2n and 2n + 1.
  std::vector<model::TextSize> max_end;
  std::size_t leaves = 0;
  std::size_t assignments = 0;
  model::IdMap<model::SymbolIndex, std::vector<std::uint32_t>> assignments_by_root;
  // The innermost scope by offset, built with the rest; the secret queries ask it for
  // every offset they look at.
  std::shared_ptr<const ScopeLocator> scopes;
};

struct NarrowingResult {
  // The body scopes of the file's functions: the secret-context chain stops at them.
  model::IdSet<model::ScopeIndex> function_scopes;
  // In recording order; only grows while the IR is built.
  std::vector<SecretRange> secret_ranges;
  SecretRangeIndex secret_index;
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

// A fact list a cell shares with its readers: never changed once stored, so a hit
// hands out the pointer and long chains do not copy their lists at every level.
template <class T>
using SharedFacts = std::shared_ptr<const T>;

// A one-slot memo of a condition's result, keyed by (scope, condition node, polarity).
// The borrow count guards against reentrant use: 0 free, >0 shared, -1 exclusive.
template <class V>
struct ConditionFactsCache {
  struct Entry {
    model::ScopeIndex scope;
    std::uint32_t node = 0;
    bool polarity = false;
    V value;
  };
  std::int64_t borrow = 0;
  std::optional<Entry> entry;
};

// Both fact lists of a guard or secret-narrowing chain.
struct ChainFacts {
  std::vector<ConditionFact> symbols;
  std::vector<PathFact> paths;
  friend bool operator==(const ChainFacts&, const ChainFacts&) = default;
};

// A secret-narrowing answer kept for a condition variable: the targets, and whether
// the answer was Secret(target) (one target) rather than NotSecret(targets).
struct ConditionVariableNarrowing {
  std::vector<model::FactTarget> targets;
  bool single = false;
  friend bool operator==(const ConditionVariableNarrowing&, const ConditionVariableNarrowing&) = default;
};
struct ConditionVariableFacts {
  SecretContext when_true;
  SecretContext when_false;
  std::optional<ConditionVariableNarrowing> narrowing_true;
  std::optional<ConditionVariableNarrowing> narrowing_false;
  friend bool operator==(const ConditionVariableFacts&, const ConditionVariableFacts&) = default;
};

// `function a.b.c() end` / `function a:b() end`: the name's segments and the node.
using DottedDefinition = annotations::DottedDefinitionEntry;

struct NarrowingState {
  // Queues that resolution's inner phase works through.
  std::vector<DeferredCorrelation> deferred_correlations;
  std::vector<EqualityRecord> equality_records;
  std::vector<StringEqualityTest> string_equality_tests;

  // ---- condition-facts cells (one slot each)
  ConditionFactsCache<SharedFacts<std::vector<ConditionFact>>> and_chain_cache;
  ConditionFactsCache<SharedFacts<std::vector<ConditionFact>>> or_chain_cache;
  ConditionFactsCache<SharedFacts<std::vector<PathFact>>> and_chain_path_cache;
  ConditionFactsCache<SharedFacts<std::vector<PathFact>>> or_chain_path_cache;
  ConditionFactsCache<std::optional<ConditionFact>> single_fact_cache;
  ConditionFactsCache<std::uint8_t> flavor_cache;
  ConditionFactsCache<SharedFacts<ChainFacts>> secret_chain_cache;
  ConditionFactsCache<SharedFacts<ChainFacts>> guard_chain_cache;
  ConditionFactsCache<SharedFacts<SecretContext>> secret_context_cell;

  // ---- fact store and assignment aliases
  // When the key symbol becomes non-nil or truthy, so do the listed ones (no empty lists).
  // The field-path dependents are the IR's `field_path_key_lists`, which its field
  // assignments prune.
  model::IdMap<model::SymbolIndex, std::vector<model::SymbolIndex>> dependent_symbols;
  // `x = y and E or N`: x's guarded symbol y and the number N.
  model::IdMap<model::SymbolIndex, std::pair<model::SymbolIndex, double>> numeric_bounds;

  // ---- correlated returns

  // ---- flavors and guards
  // Symbols whose flavor-guard byte came from an assigned value (a flavor test or a flagged
  // call), so the next assignment without a flavor drops it.
  model::IdSet<model::SymbolIndex> flavor_inferred_symbols;
  // Per table, the fields whose flavor-guard byte came from an assigned flavor test.
  model::IdMap<model::TableIndex, model::StringSet> flavor_inferred_fields;

  // ---- secret context and secret narrowing
  model::IdMap<model::SymbolIndex, ConditionVariableFacts> condition_variables;
  // Computed on first use; `dotted_definitions_computing` catches reentrant use.
  std::shared_ptr<const std::vector<DottedDefinition>> dotted_function_definitions;
  bool dotted_definitions_computing = false;
  // Positions in that list by the definition name's last segment, ascending.
  model::StringMap<std::vector<std::uint32_t>> dotted_definitions_by_last_segment;
  // Per block node and name ("index:name"), the start of the block's first statement that
  // makes the name local (none when no statement does, up to one without a range).
  model::StringMap<std::optional<model::TextSize>> first_shadowing_statement;
  // A call node's range (start << 32 | end) to the first `Call` expression recorded with
  // it; covers the first `call_ranges_indexed` expressions and catches up on use.
  std::unordered_map<std::uint64_t, model::ExprId> call_ranges;
  std::size_t call_ranges_indexed = 0;
  // The duplicate test of recorded secret ranges: (start << 32 | end) to positions.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> secret_ranges_by_span;
  std::size_t secret_ranges_indexed = 0;
};

}  // namespace orvane::engine::analysis
