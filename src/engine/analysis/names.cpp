// Name lookup through the scope chain, visible versions, globals by name.
#include "engine/analysis/names.hpp"

#include <algorithm>
#include <array>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/name_text_lookup.hpp"

#include "engine/analysis/versions.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

namespace {

using name_text_detail::find_scope;
using name_text_detail::probe_name_text;


// Bounds every chain walk, so a corrupt parent loop cannot hang a lookup.
std::uint64_t chain_limit(const AnalysisData& data) {
  return data.scopes.size() + data.store().scopes.len() + 1;
}

// A plain name's text with its hash, the key a name read carries through the walk.
struct NameTextKey {
  std::string_view text;
  std::size_t hash = 0;
};

[[gnu::always_inline]] inline std::optional<SymbolIndex> probe(const SymbolMap& map, const NameTextKey& key) {
  return probe_name_text(map, key.text, key.hash);
}

[[gnu::always_inline]] inline std::optional<SymbolIndex> probe(const SymbolMap& map, const SymbolNameRef& key) {
  if (key.kind() == SymbolNameKind::Name) return probe_name_text(map, key.text(), key.hash());
  if (map.empty()) return std::nullopt;
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// The store's globals, probed when a walk passes the file's root scope.
template <class Key>
std::optional<SymbolIndex> probe_store_globals(const AnalysisData& data, const Key& key) {
  const PreResolvedGlobals& store = data.store();
  if (auto hit = probe(store.scope0_symbols, key)) return hit;
  if (data.frame_xml) return probe(store.framexml_scope0_symbols, key);
  return std::nullopt;
}

// The scopes a plain walk looks at: every parent in turn.
struct ParentSteps {
  std::optional<ScopeIndex> first(ScopeIndex scope) const { return scope; }
  std::optional<ScopeIndex> next(ScopeIndex, const Scope& s) const { return s.parent; }
};

// Through the skip links: only scopes that hold names, the root, and parentless ones.
struct SkipSteps {
  const ScopeChainIndex& index;
  std::optional<ScopeIndex> first(ScopeIndex scope) const {
    return index.stops(scope) ? std::optional<ScopeIndex>(scope) : link(scope);
  }
  std::optional<ScopeIndex> next(ScopeIndex current, const Scope&) const { return link(current); }
  std::optional<ScopeIndex> link(ScopeIndex scope) const {
    const std::uint32_t next = index.next_stop(scope);
    if (next == ScopeChainIndex::NONE) return std::nullopt;
    return ScopeIndex(next);
  }
};

// The first hit `accept` takes in the chain's scopes, else at the file's root the store's.
template <class Key, class Steps, class Accept>
std::optional<SymbolIndex> find_in_chain(const AnalysisData& data, const Key& key, ScopeIndex scope,
                                         const Steps& steps, const Accept& accept) {
  std::optional<ScopeIndex> current = steps.first(scope);
  for (std::uint64_t limit = chain_limit(data); current && limit > 0; --limit) {
    const Scope* s = find_scope(data, *current);
    if (!s) return std::nullopt;
    if (auto hit = probe(s->symbols, key); hit && accept(*hit)) return hit;
    if (*current == ScopeIndex(0)) {
      if (auto hit = probe_store_globals(data, key)) return hit;
    }
    current = steps.next(*current, *s);
  }
  return std::nullopt;
}

// The context's index when it covers the scope; null sends the caller down the plain walk.
const ScopeChainIndex* chain_index(const AnalysisContext& ctx, ScopeIndex scope) {
  const ScopeChainIndex* index = scope.is_global() ? nullptr : scope_chain_index(ctx);
  return index && index->indexed(scope) ? index : nullptr;
}

// Near the start a plain step costs less than bringing the index up to date, and most
// lookups end there; a longer chain goes on through the links, so the scopes without names
// above cost nothing.
constexpr int PLAIN_STEPS = 4;

// In line in each entry point: a name read then sets up one frame, not two.
template <class Key, class Accept>
[[gnu::always_inline]] inline std::optional<SymbolIndex> find_through_links(const AnalysisContext& ctx,
                                                                            const Key& key, ScopeIndex scope,
                                                                            const Accept& accept) {
  std::optional<ScopeIndex> current = scope;
  for (int step = 0; step < PLAIN_STEPS; ++step) {
    if (!current) return std::nullopt;
    const Scope* s = find_scope(ctx, *current);
    if (!s) return std::nullopt;
    if (auto hit = probe(s->symbols, key); hit && accept(*hit)) return hit;
    if (*current == ScopeIndex(0)) {
      if (auto hit = probe_store_globals(ctx, key)) return hit;
    }
    current = s->parent;
  }
  if (!current) return std::nullopt;
  if (const ScopeChainIndex* index = chain_index(ctx, *current))
    return find_in_chain(ctx, key, *current, SkipSteps{*index}, accept);
  return find_in_chain(ctx, key, *current, ParentSteps{}, accept);
}

auto not_excluded(bool exclude, SymbolIndex excluded) {
  return [=](SymbolIndex hit) { return !(exclude && hit == excluded); };
}

// A local counts only from its first definition on. The first version is usually the
// earliest: only an offset before it needs the others (a local reassigned thousands of
// times is read as often).
auto defined_before(const AnalysisData& data, TextSize offset) {
  return [&data, offset](SymbolIndex hit) {
    if (hit.is_global() || !data.local_symbols.contains(hit)) return true;
    const Symbol& symbol = data.symbol(hit);
    if (!symbol.versions.empty() && offset >= symbol.versions.front().def.start) return true;
    bool defined = false;
    for (const SymbolVersion& v : symbol.versions) defined = defined || offset >= v.def.start;
    return defined;
  };
}

}  // namespace

std::optional<SymbolIndex> nearest_file_local(const AnalysisData& data, SymbolNameRef key, ScopeIndex scope) {
  ScopeIndex current = scope;
  for (std::uint64_t limit = data.scopes.size() + 1; limit > 0; --limit) {
    if (current.is_global()) break;
    const Scope& s = data.scopes.at(current.value(), "scope");
    if (auto hit = probe(s.symbols, key); hit && !hit->is_global()) return hit;
    if (!s.parent) break;
    current = *s.parent;
  }
  return std::nullopt;
}

std::optional<SymbolIndex> nearest_file_local(const AnalysisContext& ctx, SymbolNameRef key, ScopeIndex scope) {
  key = key.prehashed();
  std::optional<ScopeIndex> current = scope;
  for (int step = 0; step < PLAIN_STEPS; ++step) {
    if (!current || current->is_global()) return std::nullopt;
    const Scope& s = ctx.scopes.at(current->value(), "scope");
    if (auto hit = probe(s.symbols, key); hit && !hit->is_global()) return hit;
    current = s.parent;
  }
  if (!current || current->is_global()) return std::nullopt;
  const ScopeChainIndex* index = chain_index(ctx, *current);
  if (!index) return nearest_file_local(static_cast<const AnalysisData&>(ctx), key, *current);
  // Scopes without names cannot hold the symbol: only the link targets are probed.
  for (std::uint32_t at = index->stops(*current) ? static_cast<std::uint32_t>(current->value())
                                                 : index->next_stop(*current);
       at != ScopeChainIndex::NONE; at = index->next_stop(ScopeIndex(at))) {
    const Scope& s = ctx.scopes.at(at, "scope");
    if (auto hit = probe(s.symbols, key); hit && !hit->is_global()) return hit;
  }
  return std::nullopt;
}

const ScopeChainIndex* scope_chain_index(const AnalysisContext& ctx) {
  return ctx.scope_chain.sync(ctx) ? &ctx.scope_chain : nullptr;
}

std::optional<SymbolIndex> lookup_name(const AnalysisData& data, SymbolNameRef name, ScopeIndex scope, bool exclude,
                                       SymbolIndex excluded) {
  return find_in_chain(data, name.prehashed(), scope, ParentSteps{}, not_excluded(exclude, excluded));
}

std::optional<SymbolIndex> lookup_name(const AnalysisContext& ctx, SymbolNameRef name, ScopeIndex scope,
                                       bool exclude, SymbolIndex excluded) {
  return find_through_links(ctx, name.prehashed(), scope, not_excluded(exclude, excluded));
}

namespace name_text_detail {

std::optional<SymbolIndex> store_globals_by_text(const AnalysisData& data, std::string_view text, std::size_t hash) {
  return probe_store_globals(data, NameTextKey{text, hash});
}
std::optional<SymbolIndex> far_scopes_by_text(const AnalysisContext& ctx, std::string_view text, std::size_t hash,
                                              ScopeIndex current) {
  const NameTextKey key{text, hash};
  const auto accept = not_excluded(false, SymbolIndex());
  if (const ScopeChainIndex* index = chain_index(ctx, current))
    return find_in_chain(ctx, key, current, SkipSteps{*index}, accept);
  return find_in_chain(ctx, key, current, ParentSteps{}, accept);
}

}  // namespace name_text_detail

static_assert(name_text_detail::NEAR_STEPS == PLAIN_STEPS, "a name read steps through as many scopes as a key's");

std::optional<SymbolIndex> lookup_name_text(const AnalysisData& data, std::string_view text, std::size_t hash,
                                            ScopeIndex scope) {
  return find_in_chain(data, NameTextKey{text, hash}, scope, ParentSteps{}, not_excluded(false, SymbolIndex()));
}

std::optional<SymbolIndex> lookup_name_text_at(const AnalysisData& data, std::string_view text, std::size_t hash,
                                               ScopeIndex scope, TextSize offset) {
  return find_in_chain(data, NameTextKey{text, hash}, scope, ParentSteps{}, defined_before(data, offset));
}

std::optional<SymbolIndex> lookup_name_at(const AnalysisData& data, SymbolNameRef name, ScopeIndex scope,
                                          TextSize offset) {
  return find_in_chain(data, name.prehashed(), scope, ParentSteps{}, defined_before(data, offset));
}

std::optional<SymbolIndex> lookup_name_at(const AnalysisContext& ctx, SymbolNameRef name, ScopeIndex scope,
                                          TextSize offset) {
  return find_through_links(ctx, name.prehashed(), scope, defined_before(ctx, offset));
}

namespace {

// The proper ancestors of a file scope, walking only file-local scopes: an id outside
// the list is recorded once and ends the walk. Kept on the stack up to its size.
class Ancestors {
 public:
  Ancestors(const AnalysisData& data, ScopeIndex of) : data_(data), of_(of) {
    const Scope* s = data.scopes.find(of.value());
    std::uint64_t limit = data.scopes.size() + 1;
    while (s && s->parent && limit-- > 0) {
      const ScopeIndex parent = *s->parent;
      if (count_ == ids_.size()) {
        overflow_ = true;
        break;
      }
      ids_[count_++] = parent.value();
      s = data.scopes.find(parent.value());
    }
  }
  bool contains(ScopeIndex id) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (ids_[i] == id.value()) return true;
    return overflow_ && is_proper_ancestor(data_, id, of_);
  }

  // Whether `ancestor` is met walking from `scope`'s parent outwards.
  static bool is_proper_ancestor(const AnalysisData& data, ScopeIndex ancestor, ScopeIndex scope) {
    const Scope* s = data.scopes.find(scope.value());
    std::uint64_t limit = data.scopes.size() + 1;
    while (s && s->parent && limit-- > 0) {
      if (*s->parent == ancestor) return true;
      s = data.scopes.find(s->parent->value());
    }
    return false;
  }

 private:
  const AnalysisData& data_;
  ScopeIndex of_;
  // Raw values, left unfilled: only the first count_ are read, and an id list would be
  // zeroed whole on every version lookup.
  std::array<std::uint64_t, 48> ids_;
  std::size_t count_ = 0;
  bool overflow_ = false;
};

constexpr int ANCESTOR_LIST_STEPS = 8;

// Whether walking up from `scope` ends within `steps` parents.
bool chain_ends_within(const AnalysisData& data, ScopeIndex scope, int steps) {
  const Scope* s = data.scopes.find(scope.value());
  for (; s && s->parent && steps > 0; --steps) s = data.scopes.find(s->parent->value());
  return !s || !s->parent;
}

// The newest version of `s` visible at `scope`; `outer(v)` tells a proper ancestor of
// `scope`, `inner(v)` a scope that `scope` is a proper ancestor of.
template <class Outer, class Inner>
std::uint64_t newest_visible(const AnalysisData& data, SymbolIndex symbol, const Symbol& s, ScopeIndex scope,
                             const Scope& queried, const Outer& is_outer, const Inner& is_inner) {
  const HiddenVersions& hidden = data.hidden_versions;
  for (std::uint64_t i = s.versions.size(); i-- > 0;) {
    const SymbolVersion& v = s.versions[i];
    if (v.scope == scope) return i;
    if (hidden.active && hidden.start <= v.order && v.order < hidden.end) continue;
    const bool outer = is_outer(v.scope);
    const bool inner = !outer && is_inner(v.scope);
    if (!outer && !inner) continue;
    if (outer) {
      if (v.order > queried.version_mark) {
        const Scope* owner = data.scopes.find(v.scope.value());
        if (!owner || !owner->is_loop) continue;
      }
      return i;
    }
    // A refinement made inside a nested block is not visible outside it.
    if (version_is_refinement(data, symbol, i)) continue;
    return i;
  }
  return 0;
}

}  // namespace

std::uint64_t visible_version(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  if (symbol.is_global()) {
    const Symbol& s = data.symbol(symbol);
    return s.versions.empty() ? 0 : s.versions.size() - 1;
  }
  const Scope& queried = data.scopes.at(scope.value(), "scope");
  const Symbol& s = data.symbols.at(symbol.value(), "symbol");
  if (s.versions.empty()) return 0;
  const Ancestors outer_scopes(data, scope);
  return newest_visible(
      data, symbol, s, scope, queried, [&](ScopeIndex v) { return outer_scopes.contains(v); },
      [&](ScopeIndex v) { return Ancestors::is_proper_ancestor(data, scope, v); });
}

std::uint64_t visible_version(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  if (const std::optional<std::uint64_t> newest = newest_version_made_in(ctx, symbol, scope)) return *newest;
  return visible_version_past_newest(ctx, symbol, scope);
}

// The rules of newest_visible, for all children at once. A version in a child is seen by that
// child alone (its siblings are neither above nor below it); one above the parent is seen by
// every child whose own mark it does not pass; one below a child by that child.
std::vector<std::uint64_t> visible_versions_in_children(const AnalysisContext& ctx, SymbolIndex symbol,
                                                        ScopeIndex parent, std::span<const ScopeIndex> children,
                                                        const std::vector<bool>& wanted) {
  std::vector<std::uint64_t> answers(children.size(), 0);
  const Symbol* s = ctx.symbols.find(symbol.value());
  bool siblings = !symbol.is_global() && s && ctx.scopes.find(parent.value());
  // Positions of the children by scope, for the lookups of the walk.
  std::vector<std::pair<ScopeIndex, std::size_t>> by_scope;
  by_scope.reserve(children.size());
  for (std::size_t k = 0; k < children.size() && siblings; ++k) {
    const Scope* child = ctx.scopes.find(children[k].value());
    siblings = child && child->parent == parent;
    by_scope.emplace_back(children[k], k);
  }
  std::sort(by_scope.begin(), by_scope.end());
  for (std::size_t k = 1; k < by_scope.size() && siblings; ++k) siblings = by_scope[k - 1].first != by_scope[k].first;
  if (!siblings) {
    for (std::size_t k = 0; k < children.size(); ++k)
      if (wanted[k]) answers[k] = visible_version(ctx, symbol, children[k]);
    return answers;
  }
  auto child_at = [&](ScopeIndex scope) -> std::optional<std::size_t> {
    auto it = std::lower_bound(by_scope.begin(), by_scope.end(), std::pair{scope, std::size_t{0}});
    if (it == by_scope.end() || it->first != scope) return std::nullopt;
    return it->second;
  };
  std::vector<bool> open = wanted;
  std::size_t pending = static_cast<std::size_t>(std::count(open.begin(), open.end(), true));
  auto answer = [&](std::size_t k, std::uint64_t i) {
    if (!open[k]) return;
    open[k] = false;
    answers[k] = i;
    --pending;
  };
  const HiddenVersions& hidden = ctx.hidden_versions;
  for (std::uint64_t i = s->versions.size(); i-- > 0 && pending > 0;) {
    const SymbolVersion& v = s->versions[i];
    if (const std::optional<std::size_t> k = child_at(v.scope)) {
      answer(*k, i);
      continue;
    }
    if (hidden.active && hidden.start <= v.order && v.order < hidden.end) continue;
    if (scope_at_or_inside(ctx, parent, v.scope)) {
      const Scope* owner = ctx.scopes.find(v.scope.value());
      const bool loop = owner && owner->is_loop;
      for (std::size_t k = 0; k < children.size() && pending > 0; ++k)
        if (open[k] && (loop || v.order <= ctx.scopes[children[k].value()].version_mark)) answer(k, i);
      continue;
    }
    // The child the version's scope lies below, if any.
    std::optional<ScopeIndex> current = v.scope;
    std::optional<std::size_t> below;
    for (std::size_t steps = 0; current && steps <= ctx.scopes.size(); ++steps) {
      const Scope* sc = ctx.scopes.find(current->value());
      if (!sc || !sc->parent) break;
      if (*sc->parent == parent) {
        below = child_at(*current);
        break;
      }
      current = sc->parent;
    }
    if (below && open[*below] && !version_is_refinement(ctx, symbol, i)) answer(*below, i);
  }
  return answers;
}

std::uint64_t visible_version_past_newest(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  // Near the root the plain list of ancestors answers faster than the index's tests; the
  // index serves deep scopes, whose lists would be as long as the nesting.
  const ScopeChainIndex* index =
      symbol.is_global() || chain_ends_within(ctx, scope, ANCESTOR_LIST_STEPS) ? nullptr : chain_index(ctx, scope);
  if (!index) return visible_version(static_cast<const AnalysisData&>(ctx), symbol, scope);
  const Scope& queried = ctx.scopes[scope.value()];
  const Symbol& s = ctx.symbols.at(symbol.value(), "symbol");
  if (s.versions.empty()) return 0;
  return newest_visible(
      ctx, symbol, s, scope, queried, [&](ScopeIndex v) { return index->is_proper_ancestor(v, scope); },
      [&](ScopeIndex v) { return index->is_proper_ancestor(scope, v); });
}

bool scope_at_or_inside(const AnalysisData& data, ScopeIndex inner, ScopeIndex outer) {
  return inner == outer || Ancestors::is_proper_ancestor(data, outer, inner);
}

bool scope_at_or_inside(const AnalysisContext& ctx, ScopeIndex inner, ScopeIndex outer) {
  if (inner == outer) return true;
  const ScopeChainIndex* index = chain_index(ctx, inner);
  if (!index) return Ancestors::is_proper_ancestor(ctx, outer, inner);
  return index->is_proper_ancestor(outer, inner);
}

std::optional<SymbolIndex> global_symbol_by_name(const AnalysisData& data, std::string_view name) {
  const Scope& root = data.scopes.at(0, "root scope");
  // Hashed once for both probes: a read of a game API name misses the root and asks the store.
  const SymbolNameRef key = SymbolNameRef::name(name).prehashed();
  if (auto hit = probe(root.symbols, key)) {
    if (data.local_symbols.empty() || !data.local_symbols.contains(*hit)) return hit;
  }
  return probe(data.store().scope0_symbols, key);
}

std::optional<TableIndex> shared_global_by_name(const AnalysisData& data, std::string_view name) {
  const PreResolvedGlobals& store = data.store();
  auto hit = probe(store.scope0_symbols, SymbolNameRef::name(name));
  if (!hit || !hit->is_global()) return std::nullopt;
  const Symbol* symbol = store.symbols.find(hit->position());
  if (!symbol || symbol->versions.empty() || !symbol->versions.back().resolved) return std::nullopt;
  return symbol->versions.back().resolved->table_index();
}

std::optional<SymbolIndex> root_symbol_by_name(const AnalysisData& data, SymbolNameRef key) {
  if (!data.scopes.empty()) {
    if (auto hit = probe(data.scopes[0].symbols, key)) return hit;
  }
  return probe(data.store().scope0_symbols, key);
}

std::optional<ScopeIndex> position_in_scope_range(const AnalysisData& data, TextSize offset, RangeTie tie) {
  const ScopeRange* best = nullptr;
  for (const ScopeRange& r : data.scope_ranges) {
    if (!(r.start <= offset && offset < r.end)) continue;
    const TextSize width = r.end - r.start;
    if (!best) {
      best = &r;
      continue;
    }
    const TextSize best_width = best->end - best->start;
    if (width < best_width || (width == best_width && tie == RangeTie::Later)) best = &r;
  }
  if (!best) return std::nullopt;
  return best->scope;
}

}  // namespace orvane::engine::analysis
