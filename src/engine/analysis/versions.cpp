// Declaring symbols and versions, and the version predicates.
#include "engine/analysis/versions.hpp"

#include "engine/analysis/names.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

namespace {

// Appends versions to symbols and answers questions about the ones already there. An appended
// version takes its number from the shared counter `next_version_order`, may point through
// `source` at an expression, and is reported to `ir_state` with its position. Positions are
// indexes into a symbol's version list, and expressions name a version by them, so the code adds
// at the end and removes nothing. A refinement's source reads an older version of the same symbol,
// and the predicates follow that trail back to tell a narrowed value from a newly assigned one.
SymbolVersion fresh_version(DefNode def, ScopeIndex scope, std::uint32_t order) {
  SymbolVersion v;
  v.def = def;
  v.scope = scope;
  v.order = order;
  return v;
}

// Whether `ancestor` is `scope` or met walking its parents (file-local scopes only).
bool on_chain(const AnalysisData& data, ScopeIndex ancestor, ScopeIndex scope) {
  ScopeIndex current = scope;
  // The count lets the walk visit each scope once, so parents that form a loop end in false
  // instead of running for ever.
  for (std::uint64_t limit = data.scopes.size() + 1; limit > 0; --limit) {
    if (current == ancestor) return true;
    const Scope* s = data.scopes.find(current.value());
    if (!s || !s->parent) return false;
    current = *s->parent;
  }
  return false;
}

}  // namespace

SymbolIndex declare_symbol_version(AnalysisContext& ctx, SymbolName name, ScopeIndex scope, DefNode def, bool seed) {
  SymbolVersion version = fresh_version(def, scope, ctx.next_version_order++);

  // A file-local symbol of that name in the chain takes the version.
  if (const std::optional<SymbolIndex> local = nearest_file_local(ctx, SymbolNameRef(name), scope)) {
    const SymbolIndex id = *local;
    auto& versions = ctx.symbols.at(id.value(), "symbol").versions;
    versions.push_back(std::move(version));
    ctx.ir_state.note_version(id, versions.size() - 1, scope);
    return id;
  }

  // Otherwise a global of the root scope, seeded from the store's global when listed.
  Symbol symbol;
  symbol.name = name;
  symbol.scope = ScopeIndex(0);
  bool seeded = false;
  const PreResolvedGlobals& store = ctx.store();
  if (seed && !store.scope0_symbols.empty() && !store.seed_symbols.empty()) {
    auto it = store.scope0_symbols.find(SymbolNameRef(name));
    if (it != store.scope0_symbols.end() && store.seed_symbols.contains(it->second)) {
      const ExprId e = ctx.push_expr(Expr::SymbolRef{it->second, 0});
      // The seed takes the number drawn first and the assignment draws another, so the seed stays
      // older: with the counter at 7, the seed gets 7 and the assignment 8.
      SymbolVersion seed_version = fresh_version(def, ScopeIndex(0), version.order);
      seed_version.source = e;
      version.order = ctx.next_version_order++;
      symbol.versions.push_back(std::move(seed_version));
      seeded = true;
    }
  }
  symbol.versions.push_back(std::move(version));
  Scope& root = ctx.scopes.at(0, "root scope");
  const SymbolIndex id(ctx.symbols.size());
  ctx.symbols.push_back(std::move(symbol));
  // Marked synthetic, position 0 counts as a refinement and not as an assigned value in the
  // predicates below.
  if (seeded) ctx.synthetic_versions.insert({id, 0});
  if (seeded) ctx.ir_state.note_version(id, 0, ScopeIndex(0));
  // The version keeps the assigning scope although the symbol sits in the root; a seed at 0 moves
  // it to position 1.
  ctx.ir_state.note_version(id, seeded ? 1 : 0, scope);
  root.symbols.insert_or_assign(std::move(name), id);
  return id;
}

std::pair<SymbolIndex, std::uint64_t> declare_symbol(AnalysisContext& ctx, SymbolName name, ScopeIndex scope,
                                                     DefNode def) {
  const std::uint32_t order = ctx.next_version_order++;
  if (scope.is_global() || scope.value() >= ctx.scopes.size())
    platform::index_out_of_range("scope", scope.value(), ctx.scopes.size());
  Scope& s = ctx.scopes[scope.value()];
  // One hash and one search: the entry is made for the new symbol unless the name is there.
  const SymbolIndex id(ctx.symbols.size());
  const auto [entry, inserted] = s.symbols.try_emplace(name, id);
  // An entry holding a global id counts as free: it is overwritten below with a new local symbol.
  if (!inserted && !entry->second.is_global()) {
    const SymbolIndex known = entry->second;
    auto& versions = ctx.symbols.at(known.value(), "symbol").versions;
    versions.push_back(fresh_version(def, scope, order));
    // The mark tells a redeclaration in the same scope from a plain assignment, and
    // `latest_marked_version` searches for it.
    ctx.marked_versions.insert({known, versions.size() - 1});
    ctx.ir_state.note_version(known, versions.size() - 1, scope);
    return {known, versions.size() - 1};
  }
  entry->second = id;
  // The symbol and its first version are made where they stay: a parameter or local
  // is declared for every name a function binds, and moving the records in cost more.
  const bool is_name = name.is_name();
  Symbol& symbol = ctx.symbols.emplace_back();
  symbol.name = std::move(name);
  symbol.scope = scope;
  if (is_name) ctx.local_symbols.insert(id);
  SymbolVersion& version = symbol.versions.emplace_back();
  version.def = def;
  version.scope = scope;
  version.order = order;
  ctx.ir_state.note_version(id, 0, scope);
  return {id, 0};
}

std::uint64_t symbol_version_at(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  if (symbol.is_global()) {
    const Symbol& s = data.symbol(symbol);
    return s.versions.empty() ? 0 : s.versions.size() - 1;
  }
  const std::uint32_t mark = data.scopes.at(scope.value(), "scope").version_mark;
  const Symbol& s = data.symbols.at(symbol.value(), "symbol");
  for (std::uint64_t i = s.versions.size(); i-- > 0;) {
    const SymbolVersion& v = s.versions[i];
    if (!on_chain(data, v.scope, scope)) continue;
    // A version made in `scope` itself counts whatever its number; one from an ancestor must not
    // be newer than the scope's mark. With mark 5 and parent versions numbered 3 and 7, the walk
    // skips 7 and returns the position of 3.
    if (v.scope == scope || v.order <= mark) return i;
  }
  return 0;
}

std::optional<std::uint64_t> push_non_nil_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  if (symbol.is_global()) return std::nullopt;
  const std::uint64_t visible = visible_version(ctx, symbol, scope);
  const DefNode def = ctx.version(symbol, visible).def;
  // The view reads the older position, not its own: with four versions and position 2 visible, the
  // new version lands at 4 and its source is a non-nil view of version 2.
  const ExprId ref = ctx.push_expr(Expr::SymbolRef{symbol, visible});
  const ExprId view = ctx.push_expr(Expr::NonNilView{ref});
  SymbolVersion version = fresh_version(def, scope, ctx.next_version_order++);
  version.source = view;
  auto& versions = ctx.symbols.at(symbol.value(), "symbol").versions;
  versions.push_back(std::move(version));
  ctx.ir_state.note_version(symbol, versions.size() - 1, scope);
  return versions.size() - 1;
}

void add_reference_version(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version, ScopeIndex scope) {
  if (symbol.is_global()) return;
  const DefNode def = ctx.version(symbol, version).def;
  // A bare reference to the same symbol, with no wrapper, is neither a refinement nor an assigned
  // value to the predicates below.
  const ExprId ref = ctx.push_expr(Expr::SymbolRef{symbol, version});
  SymbolVersion added = fresh_version(def, scope, ctx.next_version_order++);
  added.source = ref;
  auto& versions = ctx.symbols.at(symbol.value(), "symbol").versions;
  versions.push_back(std::move(added));
  ctx.ir_state.note_version(symbol, versions.size() - 1, scope);
}

AddedVersion add_overload_return_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, ExprId call,
                                         std::uint64_t return_index, std::vector<NarrowSelector> selectors) {
  if (symbol.is_global()) return {};
  const auto& versions = ctx.symbols.at(symbol.value(), "symbol").versions;
  std::uint64_t visible = 0;
  // Only the scope chain is tested here, not the order against the scope's mark as in
  // `symbol_version_at`, so a newer version of an ancestor is taken too. Position 0 is used when
  // none matches.
  for (std::uint64_t i = versions.size(); i-- > 0;) {
    if (on_chain(ctx, versions[i].scope, scope)) {
      visible = i;
      break;
    }
  }
  const DefNode def = ctx.version(symbol, visible).def;
  const ExprId ref = ctx.push_expr(Expr::SymbolRef{symbol, visible});
  const ExprId narrowed = ctx.push_expr(Expr::OverloadReturn{ref, call, return_index, std::move(selectors)});
  SymbolVersion added = fresh_version(def, scope, ctx.next_version_order++);
  added.source = narrowed;
  auto& list = ctx.symbols.at(symbol.value(), "symbol").versions;
  list.push_back(std::move(added));
  ctx.ir_state.note_version(symbol, list.size() - 1, scope);
  return {true, list.size() - 1};
}

namespace {

void set_source(SymbolVersion& v, ExprId expr) {
  // Only the first replaced source is kept: after setting a, b and c on a version with neither
  // field, `link` is a, `source` is c and b is gone.
  if (v.source && !v.link) v.link = v.source;
  v.source = expr;
}

}  // namespace

void set_last_version_def(ChunkedVec<Symbol>& symbols, SymbolIndex symbol, ExprId expr) {
  auto& versions = symbols.at(symbol.value(), "symbol").versions;
  if (versions.empty()) platform::invariant_stop(NO_VERSION_MESSAGE);
  set_source(versions.back(), expr);
}

void set_version_source(ChunkedVec<Symbol>& symbols, SymbolIndex symbol, std::uint64_t version, ExprId expr) {
  set_source(platform::checked_at(symbols.at(symbol.value(), "symbol").versions, version, "symbol version"), expr);
}

namespace {

// The expression a narrowing wrapper wraps, or none.
std::optional<ExprId> wrapped(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::NonNilView: return e.as<Expr::NonNilView>()->inner;
    case ExprKind::TruthyView: return e.as<Expr::TruthyView>()->inner;
    case ExprKind::FalsyView: return e.as<Expr::FalsyView>()->inner;
    case ExprKind::ClassNarrow: return e.as<Expr::ClassNarrow>()->inner;
    case ExprKind::OverloadReturn: return e.as<Expr::OverloadReturn>()->fallback;
    case ExprKind::WidenWith: return e.as<Expr::WidenWith>()->inner;
    case ExprKind::NarrowExcludeType: return e.as<Expr::NarrowExcludeType>()->inner;
    case ExprKind::NarrowByType: return e.as<Expr::NarrowByType>()->inner;
    default: return std::nullopt;
  }
}

bool is_ref_to(const AnalysisData& data, ExprId id, SymbolIndex symbol) {
  const auto* ref = data.expr(id).as<Expr::SymbolRef>();
  return ref && ref->symbol == symbol;
}

}  // namespace

bool version_is_refinement(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version) {
  if (!data.synthetic_versions.empty() && data.synthetic_versions.contains({symbol, version})) return true;
  const SymbolVersion& v = data.version(symbol, version);
  if (!v.source) return false;
  const Expr& e = data.expr(*v.source);
  switch (e.kind()) {
    // These three count whatever they wrap. The kinds below count only around a direct reference
    // to the same symbol: a non-nil view of another symbol is no refinement.
    case ExprKind::OverloadReturn:
    case ExprKind::NarrowExcludeType:
    case ExprKind::NarrowByType: return true;
    case ExprKind::NonNilView: return is_ref_to(data, e.as<Expr::NonNilView>()->inner, symbol);
    case ExprKind::TruthyView: return is_ref_to(data, e.as<Expr::TruthyView>()->inner, symbol);
    case ExprKind::ClassNarrow: return is_ref_to(data, e.as<Expr::ClassNarrow>()->inner, symbol);
    default: return false;
  }
}

bool version_assigns_value(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version) {
  if (!data.synthetic_versions.empty() && data.synthetic_versions.contains({symbol, version})) return false;
  const SymbolVersion& v = data.version(symbol, version);
  if (!v.source) return false;
  ExprId current = *v.source;
  // Wrappers never wrap themselves; the bound only guards against rewritten cycles.
  for (std::uint64_t limit = data.exprs.size() + data.store().exprs.len() + 1; limit > 0; --limit) {
    const Expr& e = data.expr(current);
    if (auto inner = wrapped(e)) {
      current = *inner;
      continue;
    }
    // With the wrappers off, a read of the symbol itself only carries its value on, while a read
    // of another symbol brings in a new one. For symbol a, a non-nil view of a truthy view of b
    // gives true, and the same around a gives false.
    if (const auto* ref = e.as<Expr::SymbolRef>()) return ref->symbol != symbol;
    return e.kind() != ExprKind::BranchMerge;
  }
  return true;
}

bool reads_inferred_param(const AnalysisData& data, ExprId expr) {
  if (data.resolve.inferred_params.empty()) return false;
  // Each step reads an earlier version or a wrapped expression; the bound only guards
  // against rewritten cycles.
  for (std::uint64_t limit = data.exprs.size() + data.store().exprs.len() + 1; limit > 0; --limit) {
    const Expr& e = data.expr(expr);
    switch (e.kind()) {
      // Only these wrappers are looked through; a narrowing by type falls to the default and gives
      // false, since a test has then confirmed the type.
      case ExprKind::NonNilView: expr = e.as<Expr::NonNilView>()->inner; continue;
      case ExprKind::TruthyView: expr = e.as<Expr::TruthyView>()->inner; continue;
      case ExprKind::SameAs: expr = e.as<Expr::SameAs>()->inner; continue;
      case ExprKind::SymbolRef: break;
      default: return false;
    }
    const auto* ref = e.as<Expr::SymbolRef>();
    if (!data.resolve.inferred_params.contains(ref->symbol)) return false;
    // Version 0 is the parameter as it came in; a later version is followed through its source. If
    // version 1 of p is a non-nil view of p's version 0, a read of version 1 goes to the view,
    // then to version 0, and gives true.
    if (ref->version == 0) return true;
    const std::vector<SymbolVersion>& versions = data.symbol(ref->symbol).versions;
    if (ref->version >= versions.size() || !versions[ref->version].source) return false;
    expr = *versions[ref->version].source;
  }
  return false;
}

bool version_is_nil(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version) {
  const SymbolVersion& v = data.version(symbol, version);
  // A missing source counts as nil, which includes a version fresh from `declare_symbol`.
  // Otherwise only a nil constant counts: a reference to a version that is nil gives false.
  if (!v.source) return true;
  const auto* constant = data.expr(*v.source).as<Expr::Constant>();
  return constant && constant->type.is(core::TypeKind::Nil);
}

std::uint64_t latest_marked_version(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version) {
  if (version == 0 || data.marked_versions.empty()) return 0;
  // Position 0 is left out because 0 means no mark. With marks at 2 and 5, version 4 gives 2 and
  // version 1 gives 0.
  for (std::uint64_t k = version; k >= 1; --k)
    if (data.marked_versions.contains({symbol, k})) return k;
  return 0;
}

const std::vector<core::ValueType>* version_type_list(const AnalysisData& data, SymbolIndex symbol,
                                                      std::uint64_t version,
                                                      const IdMap<ExprId, std::vector<core::ValueType>>& map) {
  const Symbol& s = data.symbol(symbol);
  std::uint64_t current = version;
  while (current < s.versions.size()) {
    const SymbolVersion& v = s.versions[current];
    // The version's own types come before the map's. The returned pointer leads into `data` or
    // `map`, so it holds only while they stay unchanged.
    if (!v.alt_types.empty()) return &v.alt_types.vector();
    if (!v.source) return nullptr;
    if (auto it = map.find(*v.source); it != map.end()) return &it->second;
    const Expr& e = data.expr(*v.source);
    ExprId reached = *v.source;
    switch (e.kind()) {
      case ExprKind::NonNilView:
      case ExprKind::TruthyView:
      case ExprKind::FalsyView:
      case ExprKind::ClassNarrow:
      case ExprKind::NarrowExcludeType:
      case ExprKind::NarrowByType: reached = *wrapped(e); break;
      case ExprKind::SymbolRef: break;
      default: return nullptr;
    }
    const auto* ref = data.expr(reached).as<Expr::SymbolRef>();
    // Each step must go to a smaller position, which guarantees an end: from version 3 a reference
    // to 1 is followed, and one to 3 or 4 gives null.
    if (!ref || ref->symbol != symbol || ref->version >= current) return nullptr;
    current = ref->version;
  }
  return nullptr;
}

namespace {

// Finds a key in the map or set kept for one scope and returns a pointer to the stored entry, or
// null when the scope or the key has none.
template <class PerScopeMap, class Key>
auto scope_entry(const PerScopeMap& map, ScopeIndex scope, const Key& key) {
  using Inner = typename PerScopeMap::mapped_type;
  const Inner* inner = nullptr;
  if (!map.empty()) {
    if (auto it = map.find(scope); it != map.end()) inner = &it->second;
  }
  return inner && inner->find(key) != inner->end() ? &*inner->find(key) : nullptr;
}

}  // namespace

SymbolFact symbol_fact_at(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  const ScopeFacts& f = data.facts;
  const FactTarget target = FactTarget::symbol(symbol);
  // The order of the tests decides when several facts hold: class equality first, then falsy,
  // truthy, the compared number and plain non-nil.
  if (const auto* entry = scope_entry(f.class_eq_names, scope, symbol))
    return {SymbolFact::Kind::TypeIs, entry->second, 0};
  if (scope_entry(f.falsy, scope, symbol)) return {SymbolFact::Kind::Falsy, {}, 0};
  const bool non_nil = scope_entry(f.non_nil, scope, target) != nullptr;
  // A truthy entry alone isn't enough; without a non-nil entry for the same target it is passed
  // over.
  if (non_nil && scope_entry(f.truthy, scope, target)) return {SymbolFact::Kind::Truthy, {}, 0};
  if (const auto* entry = scope_entry(f.comparisons, scope, symbol))
    return {SymbolFact::Kind::TypeIsNot, entry->second.number, entry->second.op};
  if (non_nil) return {SymbolFact::Kind::NonNil, {}, 0};
  return {};
}

}  // namespace orvane::engine::analysis
