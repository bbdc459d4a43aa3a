// ScopeFacts: the fourteen maps of flow facts per scope, and the lookups that walk
// the scope chain outwards to answer them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/scope.hpp"

namespace orvane::engine::analysis::model {

struct SymbolTarget {
  SymbolIndex symbol;
  friend bool operator==(const SymbolTarget&, const SymbolTarget&) = default;
};
// A field path on a symbol: for a.b.c the root is a and the names are b, c.
struct PathTarget {
  SymbolIndex root;
  std::vector<std::string> names;
  friend bool operator==(const PathTarget&, const PathTarget&) = default;
};

// What a fact is about.
class FactTarget {
 public:
  using Variant = std::variant<SymbolTarget, PathTarget>;
  FactTarget(SymbolTarget t) noexcept : v_(t) {}  // NOLINT: implicit by design
  FactTarget(PathTarget t) : v_(std::move(t)) {}  // NOLINT: implicit by design
  static FactTarget symbol(SymbolIndex s) noexcept { return FactTarget(SymbolTarget{s}); }
  static FactTarget path(SymbolIndex root, std::vector<std::string> names) {
    return FactTarget(PathTarget{root, std::move(names)});
  }

  bool is_symbol() const noexcept { return v_.index() == 0; }
  const SymbolTarget* as_symbol() const noexcept { return std::get_if<0>(&v_); }
  const PathTarget* as_path() const noexcept { return std::get_if<1>(&v_); }
  // The symbol of a SymbolTarget, the root of a PathTarget.
  SymbolIndex root() const noexcept { return is_symbol() ? as_symbol()->symbol : as_path()->root; }
  const Variant& variant() const noexcept { return v_; }
  std::size_t hash() const noexcept;

  friend bool operator==(const FactTarget&, const FactTarget&) = default;

 private:
  Variant v_;
};

struct FactTargetHash {
  std::size_t operator()(const FactTarget& t) const noexcept { return t.hash(); }
};

// The kinds of per-target facts; the number is part of the fact-start key.
enum class ScopeFactKind : std::uint8_t {
  NonNil = 0,
  Truthy = 1,
  Falsy = 2,
  NarrowedType = 3,
  ExcludedType = 4,
  TypeFact = 5,
};

struct FactKey {
  ScopeFactKind kind = ScopeFactKind::NonNil;
  FactTarget target = FactTarget::symbol(SymbolIndex());
  friend bool operator==(const FactKey&, const FactKey&) = default;
};
struct FactKeyHash {
  std::size_t operator()(const FactKey& k) const noexcept {
    return k.target.hash() * 31 + static_cast<std::size_t>(k.kind);
  }
};
using FactKeySet = std::unordered_set<FactKey, FactKeyHash>;

// A comparison with a number literal: operator code byte and literal text.
struct Comparison {
  std::uint8_t op = 0;
  std::string number;
  friend bool operator==(const Comparison&, const Comparison&) = default;
};

// A truthy fact about one symbol version carries over to the linked version.
struct TruthLink {
  SymbolIndex symbol;
  std::uint64_t version = 0;
  SymbolIndex linked;
  std::uint64_t linked_version = 0;
  friend bool operator==(const TruthLink&, const TruthLink&) = default;
};

using TargetSet = std::unordered_set<FactTarget, FactTargetHash>;
template <class V>
using TargetMap = std::unordered_map<FactTarget, V, FactTargetHash>;
template <class V>
using PerScope = IdMap<ScopeIndex, V>;

struct ScopeFacts {
  PerScope<TargetSet> non_nil;                                  // 0
  PerScope<TargetSet> truthy;                                   // 1
  PerScope<IdSet<SymbolIndex>> falsy;                           // 2
  PerScope<IdMap<SymbolIndex, std::string>> class_eq_names;     // 3: class-equality name
  PerScope<IdMap<SymbolIndex, Comparison>> comparisons;         // 4
  PerScope<TargetMap<core::ValueType>> narrowed_types;          // 5
  PerScope<TargetMap<core::ValueType>> excluded_types;          // 6
  PerScope<IdMap<SymbolIndex, core::ValueType>> type_facts;     // 7
  IdPairMap<ScopeIndex, SymbolIndex, std::uint64_t> narrowed_versions;  // 8
  PerScope<std::unordered_map<FactKey, TextSize, FactKeyHash>> fact_starts;  // 9
  PerScope<IdMap<SymbolIndex, TextSize>> reassignments;         // 10
  PerScope<TargetMap<ExprId>> class_facts;                      // 11
  IdSet<SymbolIndex> truthy_before_assignment;                  // 12: one set per file
  PerScope<std::vector<TruthLink>> truth_links;                 // 13

  friend bool operator==(const ScopeFacts&, const ScopeFacts&) = default;

  // ---- walking lookups (start at `scope`, move to parents until one answers)
  // `map` is `non_nil` or `truthy`.
  bool find_flag_fact(const PerScope<TargetSet>& map, const ScopeList& scopes, SymbolIndex symbol,
                      ScopeIndex scope) const;
  bool non_nil_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope, TextSize pos) const;
  bool path_non_nil(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                    ScopeIndex scope) const;
  bool path_non_nil_at(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                       ScopeIndex scope, TextSize pos) const;
  bool truthy_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope, TextSize pos) const;
  bool path_truthy(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                   ScopeIndex scope) const;
  bool find_falsy(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope) const;
  bool falsy_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope, TextSize pos) const;
  const core::ValueType* find_narrowed_type(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope) const;
  const core::ValueType* narrowed_type_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                                          TextSize pos) const;
  const core::ValueType* path_narrowed_type(const ScopeList& scopes, SymbolIndex root,
                                            std::span<const std::string> names, ScopeIndex scope) const;
  const core::ValueType* path_narrowed_type_at(const ScopeList& scopes, SymbolIndex root,
                                               std::span<const std::string> names, ScopeIndex scope,
                                               TextSize pos) const;
  const core::ValueType* alt_type_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                                     TextSize pos) const;
  const core::ValueType* path_alt_type(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                                       ScopeIndex scope) const;
  const core::ValueType* find_type_fact(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope) const;
  const core::ValueType* type_fact_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                                      TextSize pos) const;
  std::optional<ExprId> path_fact_lookup(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                                         ScopeIndex scope) const;
  // Whether an assignment in the chain stands between the facts and the scope.
  bool reassigned_since_facts(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope) const;
  bool reassigned_since_facts_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope, TextSize pos) const;

  // ---- one scope only
  // non_nil, truthy or narrowed_types holds the symbol, or narrowed_types a path rooted at it.
  bool lookup_in_chain(ScopeIndex scope, SymbolIndex symbol) const;
  // The fact of that kind about that target holds in the scope only from an offset past `pos`.
  bool fact_starts_after(ScopeIndex scope, ScopeFactKind kind, const FactTarget& target, TextSize pos) const;
  // The (kind, target) pairs present at a scope.
  FactKeySet collect_scope_fact_keys(ScopeIndex scope) const;
  // Pairs present now but not in `before` start at `offset`.
  void record_fact_starts(ScopeIndex scope, const FactKeySet& before, TextSize offset);
};

}  // namespace orvane::engine::analysis::model
