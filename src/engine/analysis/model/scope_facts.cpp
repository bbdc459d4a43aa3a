// Scope-fact lookups: outward walks over the scope chain, one hash probe per scope.
#include "engine/analysis/model/scope_facts.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace orvane::engine::analysis::model {

// Symbol targets hash by id alone; path targets mix the root, the number of names and then the
// names in order. Equal targets feed in the same values, which a hashed container needs to find
// them again.
std::size_t FactTarget::hash() const noexcept {
  if (const auto* s = as_symbol()) return core::hash_id(s->symbol.value());
  const PathTarget& p = *as_path();
  std::size_t h = core::hash_id_pair(p.root.value(), p.names.size()) ^ 0x51ed27u;
  // Multiplying before the xor makes the result depend on the order of the names, so a.b and b.a
  // do not collapse into one hash by construction.
  for (const std::string& name : p.names) h = h * 1099511628211ull ^ std::hash<std::string_view>{}(name);
  return h;
}

namespace {

// Three-way, bytes as unsigned like std::string's own order. Names are short identifiers:
// a byte loop beats a call to memcmp there, longer texts still take memcmp.
int compare_key_name(const std::string& a, const std::string& b) noexcept {
  // The loop and memcmp both stop at the shorter length, so neither reads past the end of a
  // string; the length decides afterwards.
  const std::size_t n = std::min(a.size(), b.size());
  const auto* p = reinterpret_cast<const unsigned char*>(a.data());
  const auto* q = reinterpret_cast<const unsigned char*>(b.data());
  if (n > 32) {
    if (const int c = std::memcmp(p, q, n)) return c;
  } else {
    for (std::size_t i = 0; i < n; ++i)
      if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  }
  // With equal common bytes the shorter text sorts first: "ab" comes before "abc", and only
  // identical texts give 0.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The order of std::vector<std::string>'s operator<, one comparison per name: the set of
// path keys asks it log(n) times per insertion and per lookup below a written path.
inline bool names_less(std::span<const std::string> a, std::span<const std::string> b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const int c = compare_key_name(a[i], b[i])) return c < 0;
  // When one list is a prefix of the other, the shorter sorts first. `path_keys_below` relies on
  // this to meet a prefix before the keys that extend it.
  return a.size() < b.size();
}

}  // namespace

// Packs up to eight leading bytes of the first name into an integer, first byte highest, so
// comparing two heads as numbers agrees with comparing the names bytewise. "ab" gives
// 0x6162000000000000, which is below the head of "b". Names sharing their first eight bytes tie
// and need the full comparison.
std::uint64_t path_key_head(std::span<const std::string> names) noexcept {
  if (names.empty()) return 0;
  const std::string& first = names.front();
  const std::size_t n = std::min<std::size_t>(first.size(), 8);
  std::uint64_t head = 0;
  // The first byte is shifted by 56 and the eighth by 0. Going through unsigned char keeps bytes
  // above 0x7F positive, so they sort after ASCII as they do in `compare_key_name`.
  for (std::size_t i = 0; i < n; ++i) head |= std::uint64_t{static_cast<unsigned char>(first[i])} << (56 - 8 * i);
  return head;
}

// Orders by root, then head, then the full name lists, so most string comparisons can be skipped
// when the integers already differ. The last step reads through `key`, so the target it points to
// must stay alive and unchanged while its entry is in an ordered set.
bool PathKeyLess::operator()(const PathKeyEntry& a, const PathKeyEntry& b) const noexcept {
  if (a.root != b.root) return a.root < b.root;
  if (a.head != b.head) return a.head < b.head;
  return names_less(a.key->names, b.key->names);
}

// The mixed overloads let a lookup use borrowed names without building a `PathTarget`. Their steps
// must stay identical to the entry-to-entry order, or `lower_bound` would search a set sorted by
// another rule.
bool PathKeyLess::operator()(const PathKeyEntry& a, const Probe& b) const noexcept {
  if (a.root != b.root) return a.root < b.root;
  if (a.head != b.head) return a.head < b.head;
  return names_less(a.key->names, b.names);
}

bool PathKeyLess::operator()(const Probe& a, const PathKeyEntry& b) const noexcept {
  if (a.root != b.root) return a.root < b.root;
  if (a.head != b.head) return a.head < b.head;
  return names_less(a.names, b.key->names);
}

// Collects the keys strictly longer than `prefix` under `root`, in key order. With keys {a},
// {a,b}, {a,b,c} and {b}, the prefix {a} yields the middle two. The returned pointers refer to the
// targets behind the entries, not to copies.
std::vector<const PathTarget*> path_keys_below(const PathKeyOrder& order, SymbolIndex root,
                                               std::span<const std::string> prefix) {
  std::vector<const PathTarget*> out;
  // Keys extending `prefix` sort right after `prefix` itself, together.
  for (auto it = order.lower_bound(PathKeyLess::Probe{root, prefix}); it != order.end(); ++it) {
    // The set holds keys of several roots side by side, so passing into the next root ends the
    // range.
    if (it->root != root) break;
    const PathTarget& key = *it->key;
    // The size test comes first because `std::equal` would otherwise read past a key shorter than
    // the prefix. Stopping at the first mismatch is enough, since the extensions are contiguous.
    if (key.names.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), key.names.begin())) break;
    // The key equal to `prefix` lies inside the range but is not below it, so it is skipped
    // without ending the loop.
    if (key.names.size() > prefix.size()) out.push_back(&key);
  }
  return out;
}

namespace {

std::optional<ScopeIndex> parent_of(const ScopeList& scopes, ScopeIndex scope) {
  const Scope* s = scopes.find(scope.value());
  return s ? s->parent : std::nullopt;
}

// Probes `scope` and its parents in turn; the first truthy probe answers. A scope id
// past the list is probed once and has no parent; a parent loop cannot hang the walk.
template <class Probe>
auto walk(const ScopeList& scopes, ScopeIndex scope, Probe&& probe) -> decltype(probe(scope)) {
  ScopeIndex current = scope;
  // A chain without repeats has at most `size()` scopes, so `size() + 1` probes cover it,
  // including a start id past the list. With three scopes whose parents form a loop, the walk
  // gives up after four probes.
  for (std::size_t steps = 0; steps <= scopes.size(); ++steps) {
    if (auto answer = probe(current)) return answer;
    auto parent = parent_of(scopes, current);
    if (!parent) break;
    current = *parent;
  }
  // Value-initialises the probe's own return type: a null pointer or an empty optional, which
  // callers read as "no scope answered".
  return {};
}

// Finds one scope's inner container, without looking at parents. The result points into the map,
// so it must be used before the map is modified.
template <class Map>
auto find_in(const Map& per_scope, ScopeIndex scope) -> const typename Map::mapped_type* {
  if (per_scope.empty()) return nullptr;
  auto it = per_scope.find(scope);
  return it == per_scope.end() ? nullptr : &it->second;
}

// Copies the names because the fact containers are keyed by targets that own their strings. The
// path lookups below test for an empty map first to avoid paying for this copy.
PathTarget owned_path(SymbolIndex root, std::span<const std::string> names) {
  return PathTarget{root, std::vector<std::string>(names.begin(), names.end())};
}

}  // namespace

// True when the fact has a recorded start in this scope and `pos` lies before it. With a start of
// 120, position 119 gives true and 120 gives false. A fact without a recorded start counts as
// holding throughout the scope.
bool ScopeFacts::fact_starts_after(ScopeIndex scope, ScopeFactKind kind, const FactTarget& target,
                                   TextSize pos) const {
  const auto* starts = find_in(fact_starts, scope);
  if (!starts) return false;
  auto it = starts->find(FactKey{kind, target});
  return it != starts->end() && pos < it->second;
}

namespace {

// The walk over a per-scope set or map keyed by targets, plain or position-aware.
template <class PerScopeMap>
auto target_walk(const ScopeFacts& facts, const PerScopeMap& map, const ScopeList& scopes, const FactTarget& target,
                 ScopeIndex scope, std::optional<std::pair<ScopeFactKind, TextSize>> at) {
  using Inner = typename PerScopeMap::mapped_type;
  // The return type is a pointer to the stored element: the target itself for a set, the key and
  // value pair for a map. Taking it from a const container makes it match `&*it` below.
  return walk(scopes, scope, [&](ScopeIndex s) -> decltype(&*std::declval<const Inner&>().find(target)) {
    const Inner* inner = find_in(map, s);
    if (!inner) return nullptr;
    auto it = inner->find(target);
    if (it == inner->end()) return nullptr;
    // A fact that has not started yet hides just this scope's entry; the walk goes on outwards,
    // where an older fact for the same target may still answer.
    if (at && facts.fact_starts_after(s, at->first, target, at->second)) return nullptr;
    return &*it;
  });
}

template <class PerScopeMap>
bool target_present(const ScopeFacts& facts, const PerScopeMap& map, const ScopeList& scopes,
                    const FactTarget& target, ScopeIndex scope,
                    std::optional<std::pair<ScopeFactKind, TextSize>> at = std::nullopt) {
  return target_walk(facts, map, scopes, target, scope, at) != nullptr;
}

// Needs a map as the inner container, as it returns a pointer to the value held there. The
// innermost matching scope wins, and outer values are not merged in.
template <class PerScopeMap>
auto target_value(const ScopeFacts& facts, const PerScopeMap& map, const ScopeList& scopes, const FactTarget& target,
                  ScopeIndex scope, std::optional<std::pair<ScopeFactKind, TextSize>> at = std::nullopt)
    -> const typename PerScopeMap::mapped_type::mapped_type* {
  auto* entry = target_walk(facts, map, scopes, target, scope, at);
  return entry ? &entry->second : nullptr;
}

// Walks over per-scope sets and maps keyed by symbol id.
template <class PerScopeMap>
auto symbol_walk(const ScopeFacts& facts, const PerScopeMap& map, const ScopeList& scopes, SymbolIndex symbol,
                 ScopeIndex scope, std::optional<std::pair<ScopeFactKind, TextSize>> at) {
  using Inner = typename PerScopeMap::mapped_type;
  // Same walk as `target_walk`, for containers keyed by the bare symbol id, which have no entries
  // for paths.
  return walk(scopes, scope, [&](ScopeIndex s) -> decltype(&*std::declval<const Inner&>().find(symbol)) {
    const Inner* inner = find_in(map, s);
    if (!inner) return nullptr;
    auto it = inner->find(symbol);
    if (it == inner->end()) return nullptr;
    // Start offsets are keyed by `FactTarget` even for these kinds, so the symbol has to be
    // wrapped before the lookup.
    if (at && facts.fact_starts_after(s, at->first, FactTarget::symbol(symbol), at->second)) return nullptr;
    return &*it;
  });
}

}  // namespace

bool ScopeFacts::find_flag_fact(const PerScope<FlagFacts>& map, const ScopeList& scopes, SymbolIndex symbol,
                                ScopeIndex scope) const {
  return target_present(*this, map, scopes, FactTarget::symbol(symbol), scope);
}

bool ScopeFacts::non_nil_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope, TextSize pos) const {
  return target_present(*this, non_nil, scopes, FactTarget::symbol(symbol), scope,
                        std::pair{ScopeFactKind::NonNil, pos});
}

// Matches the whole path exactly: a fact about a.b answers neither for a nor for a.b.c.
bool ScopeFacts::path_non_nil(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                              ScopeIndex scope) const {
  if (non_nil.empty()) return false;
  return target_present(*this, non_nil, scopes, owned_path(root, names), scope);
}

bool ScopeFacts::path_non_nil_at(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                                 ScopeIndex scope, TextSize pos) const {
  if (non_nil.empty()) return false;
  return target_present(*this, non_nil, scopes, owned_path(root, names), scope,
                        std::pair{ScopeFactKind::NonNil, pos});
}

// Reads the truthy facts alone; a non-nil fact for the same symbol does not make this true.
bool ScopeFacts::truthy_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope, TextSize pos) const {
  return target_present(*this, truthy, scopes, FactTarget::symbol(symbol), scope,
                        std::pair{ScopeFactKind::Truthy, pos});
}

bool ScopeFacts::path_truthy(const ScopeList& scopes, SymbolIndex root, std::span<const std::string> names,
                             ScopeIndex scope) const {
  if (truthy.empty()) return false;
  return target_present(*this, truthy, scopes, owned_path(root, names), scope);
}

bool ScopeFacts::find_falsy(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope) const {
  return symbol_walk(*this, falsy, scopes, symbol, scope, std::nullopt) != nullptr;
}

bool ScopeFacts::falsy_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope, TextSize pos) const {
  return symbol_walk(*this, falsy, scopes, symbol, scope, std::pair{ScopeFactKind::Falsy, pos}) != nullptr;
}

const core::ValueType* ScopeFacts::find_narrowed_type(const ScopeList& scopes, SymbolIndex symbol,
                                                      ScopeIndex scope) const {
  return target_value(*this, narrowed_types, scopes, FactTarget::symbol(symbol), scope);
}

// If an inner scope's narrowing starts at 200 and an outer one has no recorded start, a query at
// 150 returns the outer type and one at 200 the inner type.
const core::ValueType* ScopeFacts::narrowed_type_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                                                    TextSize pos) const {
  return target_value(*this, narrowed_types, scopes, FactTarget::symbol(symbol), scope,
                      std::pair{ScopeFactKind::NarrowedType, pos});
}

const core::ValueType* ScopeFacts::path_narrowed_type(const ScopeList& scopes, SymbolIndex root,
                                                      std::span<const std::string> names, ScopeIndex scope) const {
  if (narrowed_types.empty()) return nullptr;
  return target_value(*this, narrowed_types, scopes, owned_path(root, names), scope);
}

const core::ValueType* ScopeFacts::path_narrowed_type_at(const ScopeList& scopes, SymbolIndex root,
                                                         std::span<const std::string> names, ScopeIndex scope,
                                                         TextSize pos) const {
  if (narrowed_types.empty()) return nullptr;
  return target_value(*this, narrowed_types, scopes, owned_path(root, names), scope,
                      std::pair{ScopeFactKind::NarrowedType, pos});
}

// Answers from `excluded_types`, so the result must not be taken for a narrowed type. It is the
// nearest started entry; exclusions from scopes further out are not combined with it.
const core::ValueType* ScopeFacts::alt_type_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                                               TextSize pos) const {
  return target_value(*this, excluded_types, scopes, FactTarget::symbol(symbol), scope,
                      std::pair{ScopeFactKind::ExcludedType, pos});
}

const core::ValueType* ScopeFacts::path_alt_type(const ScopeList& scopes, SymbolIndex root,
                                                 std::span<const std::string> names, ScopeIndex scope) const {
  if (excluded_types.empty()) return nullptr;
  return target_value(*this, excluded_types, scopes, owned_path(root, names), scope);
}

const core::ValueType* ScopeFacts::find_type_fact(const ScopeList& scopes, SymbolIndex symbol,
                                                  ScopeIndex scope) const {
  auto* entry = symbol_walk(*this, type_facts, scopes, symbol, scope, std::nullopt);
  return entry ? &entry->second : nullptr;
}

const core::ValueType* ScopeFacts::type_fact_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                                                TextSize pos) const {
  auto* entry = symbol_walk(*this, type_facts, scopes, symbol, scope, std::pair{ScopeFactKind::TypeFact, pos});
  return entry ? &entry->second : nullptr;
}

// Returns the id by value, so the answer outlives later changes to the map. There is no position
// check, and `collect_scope_fact_keys` does not gather these facts either.
std::optional<ExprId> ScopeFacts::path_fact_lookup(const ScopeList& scopes, SymbolIndex root,
                                                   std::span<const std::string> names, ScopeIndex scope) const {
  if (class_facts.empty()) return std::nullopt;
  const ExprId* id = target_value(*this, class_facts, scopes, owned_path(root, names), scope);
  return id ? std::optional<ExprId>(*id) : std::nullopt;
}

// Examines `scope` alone; `reassigned` does the stepping through parents. Falsy, excluded and type
// facts are not consulted here.
bool ScopeFacts::lookup_in_chain(ScopeIndex scope, SymbolIndex symbol) const {
  const FactTarget target = FactTarget::symbol(symbol);
  if (const auto* set = find_in(non_nil, scope); set && set->contains(target)) return true;
  if (const auto* set = find_in(truthy, scope); set && set->contains(target)) return true;
  if (const auto* types = find_in(narrowed_types, scope)) {
    if (types->contains(target)) return true;
    // The map is keyed by whole targets, so finding a path by its root takes a scan. A narrowing
    // of t.kind thereby counts as a fact about t.
    for (const auto& [key, type] : *types)
      if (const PathTarget* path = key.as_path(); path && path->root == symbol) return true;
  }
  return false;
}

namespace {

bool reassigned(const ScopeFacts& facts, const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                std::optional<TextSize> pos) {
  if (facts.reassignments.empty()) return false;
  // 1. The first scope outwards whose reassignments hold the symbol (at or before pos).
  const auto found = walk(scopes, scope, [&](ScopeIndex s) -> std::optional<ScopeIndex> {
    const auto* inner = find_in(facts.reassignments, s);
    if (!inner) return std::nullopt;
    auto it = inner->find(symbol);
    // With a position, an assignment recorded later than it is passed over and the search
    // continues outwards: an offset of 80 counts for position 80 but not for 79.
    if (it == inner->end() || (pos && *pos < it->second)) return std::nullopt;
    return s;
  });
  if (!found) return false;
  // An assignment in the query scope itself settles the answer without consulting the facts of
  // that scope.
  if (*found == scope) return true;
  // 3. A fact established between the query scope and that scope is newer than the assignment.
  ScopeIndex current = scope;
  // Checks the scopes from the query scope up to, but not including, the assigning one. For a
  // chain 5, 3, 1 with the assignment in 1, a narrowing in 5 or 3 gives false, while one in 1 is
  // not looked at.
  for (std::size_t steps = 0; steps <= scopes.size() && current != *found; ++steps) {
    if (facts.lookup_in_chain(current, symbol)) return false;
    auto parent = parent_of(scopes, current);
    if (!parent) break;
    current = *parent;
  }
  return true;
}

}  // namespace

bool ScopeFacts::reassigned_since_facts(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope) const {
  return reassigned(*this, scopes, symbol, scope, std::nullopt);
}

bool ScopeFacts::reassigned_since_facts_at(const ScopeList& scopes, SymbolIndex symbol, ScopeIndex scope,
                                           TextSize pos) const {
  return reassigned(*this, scopes, symbol, scope, pos);
}

// Snapshots which facts a scope holds, by kind and target, without their types. Replacing the type
// of an already narrowed target therefore leaves the set unchanged.
FactKeySet ScopeFacts::collect_scope_fact_keys(ScopeIndex scope) const {
  FactKeySet keys;
  if (const auto* set = find_in(non_nil, scope))
    for (const FactTarget& t : *set) keys.insert(FactKey{ScopeFactKind::NonNil, t});
  if (const auto* set = find_in(truthy, scope))
    for (const FactTarget& t : *set) keys.insert(FactKey{ScopeFactKind::Truthy, t});
  if (const auto* set = find_in(falsy, scope))
    for (SymbolIndex s : *set) keys.insert(FactKey{ScopeFactKind::Falsy, FactTarget::symbol(s)});
  if (const auto* map = find_in(narrowed_types, scope))
    for (const auto& [t, type] : *map) keys.insert(FactKey{ScopeFactKind::NarrowedType, t});
  if (const auto* map = find_in(excluded_types, scope))
    for (const auto& [t, type] : *map) keys.insert(FactKey{ScopeFactKind::ExcludedType, t});
  if (const auto* map = find_in(type_facts, scope))
    for (const auto& [s, type] : *map) keys.insert(FactKey{ScopeFactKind::TypeFact, FactTarget::symbol(s)});
  return keys;
}

// Expects `before` to be the result of `collect_scope_fact_keys` for the same scope, taken before
// the new facts were added. The difference between the two sets gets `offset` as its start, which
// the position-aware lookups then honour.
void ScopeFacts::record_fact_starts(ScopeIndex scope, const FactKeySet& before, TextSize offset) {
  FactKeySet now = collect_scope_fact_keys(scope);
  for (const FactKey& key : now) {
    // A fact that was already there keeps its earlier start, or keeps having none, so it does not
    // vanish for positions before `offset`.
    if (before.contains(key)) continue;
    // Overwrites a start left from an earlier life of the key: a fact started at 40, removed and
    // added again at 90 now starts at 90. The scope's entry is created on the first new key, so a
    // scope that gained nothing gets none.
    fact_starts[scope].insert_or_assign(key, offset);
  }
}

}  // namespace orvane::engine::analysis::model
