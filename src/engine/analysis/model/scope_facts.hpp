// ScopeFacts: the fourteen maps of flow facts per scope, and the lookups that walk
// the scope chain outwards to answer them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <type_traits>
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

// Not noexcept on purpose: libstdc++ then keeps each node's hash code, so rehashes and
// bucket walks don't hash the names of path keys again (and touch their heap text).
struct FactTargetHash {
  std::size_t operator()(const FactTarget& t) const { return t.hash(); }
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
// Not noexcept, for the stored hash codes as FactTargetHash.
struct FactKeyHash {
  std::size_t operator()(const FactKey& k) const {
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

// The first name's first eight bytes, big-endian and zero-padded (0 without names): a
// smaller head means a smaller name list, equal heads leave it to the names.
std::uint64_t path_key_head(std::span<const std::string> names) noexcept;

// One path key of an order. The root and the head sit in the tree node, so most
// comparisons decide without reaching the key's names on the heap.
struct PathKeyEntry {
  SymbolIndex root;
  std::uint64_t head = 0;
  const PathTarget* key = nullptr;
  explicit PathKeyEntry(const PathTarget* path) noexcept
      : root(path->root), head(path_key_head(path->names)), key(path) {}
};

// Orders path keys by root, then names; probes are (root, names) spans.
struct PathKeyLess {
  using is_transparent = void;
  struct Probe {
    SymbolIndex root;
    std::span<const std::string> names;
    std::uint64_t head = path_key_head(names);
  };
  bool operator()(const PathKeyEntry& a, const PathKeyEntry& b) const noexcept;
  bool operator()(const PathKeyEntry& a, const Probe& b) const noexcept;
  bool operator()(const Probe& a, const PathKeyEntry& b) const noexcept;
};
using PathKeyOrder = std::set<PathKeyEntry, PathKeyLess>;

// The path keys of `order` with root `root`, more names than `prefix` and `prefix` as
// their first names, in name order.
std::vector<const PathTarget*> path_keys_below(const PathKeyOrder& order, SymbolIndex root,
                                               std::span<const std::string> prefix);

template <class Base>
struct MappedTypeOf {
  using type = void;
};
template <class Base>
  requires requires { typename Base::mapped_type; }
struct MappedTypeOf<Base> {
  using type = typename Base::mapped_type;
};

// One key change of a fact container: which container, which key, and whether the key was
// there before the change. The first change of a key in a stretch gives its state at the start.
struct FactChange {
  const void* container = nullptr;
  FactTarget key = FactTarget::symbol(SymbolIndex());
  bool was_present = false;
  // The container ended here: its earlier changes belong to an object that no longer exists,
  // whose address a later container may take.
  bool destroyed = false;
};

// The change log that fact containers append to while a statement is being built; none
// outside the IR walk. One per thread: a file's IR walk runs on one thread.
std::vector<FactChange>*& active_fact_journal() noexcept;

// One scope's facts keyed by target (or by symbol). Every insertion and removal passes
// through here, so the path keys stay in root-and-name order (the facts below one path are
// found without a scan of the scope), and key changes reach the active journal.
template <class Base, bool Journaled = true>
class PathKeyedFacts : private Base {
 public:
  using typename Base::const_iterator;
  using typename Base::iterator;
  using typename Base::key_type;
  using typename Base::size_type;
  using typename Base::value_type;
  using mapped_type = typename MappedTypeOf<Base>::type;  // void for a set
  using Base::begin;
  using Base::cbegin;
  using Base::cend;
  using Base::contains;
  using Base::count;
  using Base::empty;
  using Base::end;
  using Base::find;
  using Base::size;

  PathKeyedFacts() = default;
  PathKeyedFacts(std::initializer_list<value_type> items) : Base(items) { reindex(); }
  PathKeyedFacts(const PathKeyedFacts& other) : Base(other) { reindex(); }
  // Nodes move with the table, so the key pointers stay valid.
  PathKeyedFacts(PathKeyedFacts&& other) noexcept : Base(std::move(static_cast<Base&>(other))), paths_(std::move(other.paths_)) {
    if (journal_on())
      for (const value_type& item : plain()) other.log(key_of(item), true);
  }
  PathKeyedFacts& operator=(const PathKeyedFacts& other) {
    if (this != &other) {
      log_replacement(other);
      Base::operator=(other);
      reindex();
    }
    return *this;
  }
  PathKeyedFacts& operator=(PathKeyedFacts&& other) noexcept {
    if (this != &other) {
      log_replacement(other);
      Base::operator=(std::move(static_cast<Base&>(other)));
      paths_ = std::move(other.paths_);
    }
    return *this;
  }
  ~PathKeyedFacts() {
    if (!journal_on()) return;
    try {
      active_fact_journal()->push_back(FactChange{this, FactTarget::symbol(SymbolIndex()), false, true});
    } catch (...) {
      // Out of memory while unwinding: the statement's fact starts may come out wrong, nothing worse.
    }
  }

  const Base& plain() const noexcept { return *this; }

  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    return added(Base::emplace(std::forward<Args>(args)...));
  }
  std::pair<iterator, bool> insert(const value_type& item) { return added(Base::insert(item)); }
  std::pair<iterator, bool> insert(value_type&& item) { return added(Base::insert(std::move(item))); }
  template <class V>
  std::pair<iterator, bool> insert_or_assign(const key_type& key, V&& value) {
    return added(Base::insert_or_assign(key, std::forward<V>(value)));
  }
  template <class V>
  std::pair<iterator, bool> insert_or_assign(key_type&& key, V&& value) {
    return added(Base::insert_or_assign(std::move(key), std::forward<V>(value)));
  }
  size_type erase(const key_type& key) {
    auto it = Base::find(key);
    if (it == Base::end()) return 0;
    erase(it);
    return 1;
  }
  iterator erase(const_iterator it) {
    log(key_of(*it), true);
    if constexpr (kPathKeys)
      if (const PathTarget* path = key_of(*it).as_path()) paths_.erase(PathKeyEntry(path));
    return Base::erase(it);
  }
  void clear() noexcept {
    if (journal_on())
      for (const value_type& item : plain()) log(key_of(item), true);
    paths_.clear();
    Base::clear();
  }

  // The path keys under `root` that extend `prefix` by at least one name, in name order.
  std::vector<const PathTarget*> paths_below(SymbolIndex root, std::span<const std::string> prefix) const
    requires std::is_same_v<key_type, FactTarget>
  {
    return path_keys_below(paths_, root, prefix);
  }

  friend bool operator==(const PathKeyedFacts& a, const PathKeyedFacts& b) { return a.plain() == b.plain(); }

 private:
  static constexpr bool kPathKeys = std::is_same_v<key_type, FactTarget>;

  static const key_type& key_of(const value_type& item) noexcept {
    if constexpr (std::is_same_v<value_type, key_type>)
      return item;
    else
      return item.first;
  }
  static bool journal_on() noexcept { return Journaled && active_fact_journal() != nullptr; }
  void log(const key_type& key, bool was_present) const {
    if (!journal_on()) return;
    if constexpr (kPathKeys)
      active_fact_journal()->push_back(FactChange{this, key, was_present, false});
    else
      active_fact_journal()->push_back(FactChange{this, FactTarget::symbol(key), was_present, false});
  }
  // A wholesale replacement: every old key changes (present), then every new one (absent
  // unless it was old too, which its earlier entry already says).
  void log_replacement(const PathKeyedFacts& next) const {
    if (!journal_on()) return;
    for (const value_type& item : plain()) log(key_of(item), true);
    for (const value_type& item : next.plain())
      if (!Base::contains(key_of(item))) log(key_of(item), false);
  }
  std::pair<iterator, bool> added(std::pair<iterator, bool> result) {
    log(key_of(*result.first), !result.second);
    if constexpr (kPathKeys)
      if (result.second)
        if (const PathTarget* path = key_of(*result.first).as_path()) paths_.insert(PathKeyEntry(path));
    return result;
  }
  void reindex() {
    paths_.clear();
    if constexpr (kPathKeys)
      for (const value_type& item : plain())
        if (const PathTarget* path = key_of(item).as_path()) paths_.insert(PathKeyEntry(path));
  }

  PathKeyOrder paths_;
};

using FlagFacts = PathKeyedFacts<TargetSet>;
using SymbolFlagFacts = PathKeyedFacts<IdSet<SymbolIndex>>;
using TypedFacts = PathKeyedFacts<TargetMap<core::ValueType>>;
using SymbolTypedFacts = PathKeyedFacts<IdMap<SymbolIndex, core::ValueType>>;
using PathValueFacts = PathKeyedFacts<TargetMap<ExprId>, false>;

struct ScopeFacts;

// Brackets one statement of the IR walk: the fact keys that the statement adds to its scope
// start at the statement's end. Windows nest; the outermost owns the journal.
class FactStartWindow {
 public:
  FactStartWindow(ScopeFacts& facts, ScopeIndex scope);
  ~FactStartWindow();
  FactStartWindow(const FactStartWindow&) = delete;
  FactStartWindow& operator=(const FactStartWindow&) = delete;
  // Records the starts; without it (an exception) nothing is recorded.
  void close(TextSize offset);

  // Tests turn this on: each window then also copies the scope's keys before and after, and
  // a difference from the journal's answer throws.
  static inline bool verify_against_copies = false;

 private:
  // Keys present now that were absent when the window opened.
  FactKeySet started_keys() const;

  ScopeFacts& facts_;
  ScopeIndex scope_;
  std::size_t mark_;
  std::vector<FactChange>* outer_;
  std::vector<FactChange> own_;
  std::optional<FactKeySet> keys_before_;
  bool closed_ = false;
};

struct ScopeFacts {
  PerScope<FlagFacts> non_nil;                                  // 0
  PerScope<FlagFacts> truthy;                                   // 1
  PerScope<SymbolFlagFacts> falsy;                              // 2
  PerScope<IdMap<SymbolIndex, std::string>> class_eq_names;     // 3: class-equality name
  PerScope<IdMap<SymbolIndex, Comparison>> comparisons;         // 4
  PerScope<TypedFacts> narrowed_types;                          // 5
  PerScope<TypedFacts> excluded_types;                          // 6
  PerScope<SymbolTypedFacts> type_facts;                        // 7
  IdPairMap<ScopeIndex, SymbolIndex, std::uint64_t> narrowed_versions;  // 8
  PerScope<std::unordered_map<FactKey, TextSize, FactKeyHash>> fact_starts;  // 9
  PerScope<IdMap<SymbolIndex, TextSize>> reassignments;         // 10
  PerScope<PathValueFacts> class_facts;                         // 11
  IdSet<SymbolIndex> truthy_before_assignment;                  // 12: one set per file
  PerScope<std::vector<TruthLink>> truth_links;                 // 13

  friend bool operator==(const ScopeFacts&, const ScopeFacts&) = default;

  // ---- walking lookups (start at `scope`, move to parents until one answers): one hash
  // probe per scope, so bounded by the scope count; a symbol target allocates nothing.
  // `map` is `non_nil` or `truthy`.
  bool find_flag_fact(const PerScope<FlagFacts>& map, const ScopeList& scopes, SymbolIndex symbol,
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
