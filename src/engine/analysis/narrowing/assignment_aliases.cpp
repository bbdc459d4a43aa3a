// Truthiness aliases of assignments: which variables and field paths become non-nil or
// truthy when an assigned variable does, spreading such facts, and the conjunction
// records a truthy variable completes.
#include <algorithm>
#include <iterator>

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/condition_walks.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/scope_chain.hpp"
#include "engine/analysis/narrowing/static_names.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "engine/analysis/number_literal.hpp"
#include "engine/analysis/versions.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;

namespace {

// What one assignment to x says about other variables. The value's shape decides the member: `x =
// x or y` fills guards_x, `x = y and E` and `x = y and E or nil` fill guarded, `x = y.a.b and E`
// fills path, and `x = y and E or 5` fills bound with (y, 5). An arrow reads as "truthy left side
// implies right side".
struct AliasCandidates {
  std::optional<SymbolIndex> guards_x;   // pattern 1: y -> x
  std::optional<SymbolIndex> guarded;    // patterns 2 and 3: x -> y
  std::optional<PathTarget> path;        // pattern 4: x -> y.a.b
  std::optional<std::pair<SymbolIndex, double>> bound;  // pattern 5: x -> (y, N)
};

// The two operands of a binary `op` expression; none for another shape.
std::optional<std::pair<AstExpr, AstExpr>> operands_of(const AstExpr& expr, Operator op) {
  if (expr.kind() != AstExpr::Kind::Binary || expr.node().binary_operator() != op) return std::nullopt;
  std::vector<AstExpr> children = expr.node().child_expressions();
  if (children.size() != 2) return std::nullopt;
  return std::pair{children[0], children[1]};
}

// A one-name static path other than `own_name` that resolves to a symbol other than x.
std::optional<SymbolIndex> other_single_name(const AnalysisData& data, const AstExpr& expr, std::string_view own_name,
                                             SymbolIndex x, ScopeIndex scope) {
  // Both the name and the resolved symbol are checked against x, since a variable guarding itself
  // would record an alias from x to x.
  const std::optional<std::vector<std::string>> path = static_var_path(expr);
  if (!path || path->size() != 1 || path->front() == own_name) return std::nullopt;
  const std::optional<SymbolIndex> y = lookup_name(data, SymbolNameRef::name(path->front()), scope);
  if (!y || *y == x) return std::nullopt;
  return y;
}

// `y and E` as the first operand of an `or`: y.
std::optional<SymbolIndex> guarded_conjunction(const AnalysisData& data, const AstExpr& expr, std::string_view name,
                                               SymbolIndex x, ScopeIndex scope) {
  const auto inner = operands_of(expr, Operator::And);
  if (!inner) return std::nullopt;
  return other_single_name(data, inner->first, name, x, scope);
}

// Only reads the analysis data; recording is left to the caller. An `or` value is settled entirely
// in the first branch, so the plain `and` patterns are tried only when the outermost operator is
// not `or`.
AliasCandidates alias_candidates(const AnalysisData& data, SymbolIndex x, std::string_view name, const AstExpr& value,
                                 ScopeIndex scope, bool is_local_declaration) {
  AliasCandidates found;
  if (const auto ors = operands_of(value, Operator::Or)) {
    const auto& [first, second] = *ors;
    const std::optional<std::string> own = single_var_name(first);
    // After `x = x or y` a truthy y makes x truthy too. A declaration is left out because in
    // `local x = x or y` the x on the right is an outer variable, not the one being assigned.
    if (!is_local_declaration && own && *own == name &&
        lookup_name(data, SymbolNameRef::name(*own), scope) == std::optional<SymbolIndex>(x)) {
      const std::optional<std::vector<std::string>> path = static_var_path(second);
      if (path && path->size() == 1 && path->front() != name)
        found.guards_x = lookup_name(data, SymbolNameRef::name(path->front()), scope);
    }
    // In `x = y and E or nil` the fallback is falsy, so x can be truthy only if y was.
    if (second.node().is_nil_literal()) {
      found.guarded = guarded_conjunction(data, first, name, x, scope);
    } else if (const std::optional<std::string> text = number_literal_text(second)) {
      // A number is truthy in Lua, so in `x = y and E or 0` the truthiness of x proves nothing
      // about y. Only x being different from the number does, which is why the number is kept next
      // to y.
      if (const std::optional<double> n = parse_lua_number_literal(*text))
        if (const std::optional<SymbolIndex> y = guarded_conjunction(data, first, name, x, scope))
          found.bound = std::pair{*y, *n};
    }
    return found;
  }
  if (const auto ands = operands_of(value, Operator::And)) {
    const AstExpr& first = ands->first;
    found.guarded = other_single_name(data, first, name, x, scope);
    const std::optional<std::vector<std::string>> path = static_var_path(first);
    // For `x = y.a.b and E` the static path is y, a, b. The first name becomes the root symbol and
    // the rest, a and b, the path below it.
    if (!found.guarded && path && path->size() > 1) {
      const std::optional<SymbolIndex> y = lookup_name(data, SymbolNameRef::name(path->front()), scope);
      if (y && *y != x) found.path = PathTarget{*y, std::vector<std::string>(path->begin() + 1, path->end())};
    }
  }
  return found;
}

// Removes the items `drop` names from every list of the map, then the emptied lists.
template <class Map, class Drop>
void prune_lists(Map& map, Drop&& drop) {
  // Erasing from the map invalidates the iterator, so the loop continues from the one erase
  // returns and steps forward only when the entry stays.
  for (auto it = map.begin(); it != map.end();) {
    std::erase_if(it->second, drop);
    it = it->second.empty() ? map.erase(it) : std::next(it);
  }
}

// A new value for x ends what was known in both directions: entries keyed by x, and entries of
// other variables that name x as the implied or bounding one. Clearing only the keys would let a
// later fact about another variable spread to x on the strength of its old value.
void drop_aliases_of(AnalysisContext& ctx, SymbolIndex x) {
  NarrowingState& state = ctx.narrowing_state;
  state.dependent_symbols.erase(x);
  prune_lists(state.dependent_symbols, [&](SymbolIndex s) { return s == x; });
  auto& paths = ctx.ir_state.field_path_key_lists;
  // This map is keyed by the raw index value, while the other two are keyed by the symbol index
  // itself.
  paths.erase(x.value());
  prune_lists(paths, [&](const FactTarget& t) { return t.root() == x; });
  state.numeric_bounds.erase(x);
  std::erase_if(state.numeric_bounds, [&](const auto& entry) { return entry.second.first == x; });
}

// A truthy fact recorded in an enclosing scope counts for the scopes inside it, so the search goes
// outwards and stops at the first scope that holds the symbol.
bool truthy_outward(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  const auto& truthy = data.facts.truthy;
  const FactTarget target = FactTarget::symbol(symbol);
  return any_scope_outward(data, scope, [&](ScopeIndex s) {
    const auto it = truthy.find(s);
    return it != truthy.end() && it->second.contains(target);
  });
}

}  // namespace

// The hidden range is half open: with start 3 and end 5, versions of order 1, 4 and 9 count as
// two, because only 4 falls inside. Without an active range the answer is the plain number of
// versions.
std::size_t counted_versions(const AnalysisData& data, SymbolIndex symbol) {
  const HiddenVersions& hidden = data.hidden_versions;
  const auto& versions = data.symbol(symbol).versions;
  if (!hidden.active) return versions.size();
  return static_cast<std::size_t>(std::count_if(versions.begin(), versions.end(), [&](const SymbolVersion& v) {
    return v.order < hidden.start || v.order >= hidden.end;
  }));
}

// Called for an assignment to `symbol`. With no value it only forgets the old aliases.
void record_assignment_aliases(AnalysisContext& ctx, SymbolIndex symbol, std::string_view name,
                               std::optional<AstExpr> value, ScopeIndex scope, bool is_local_declaration) {
  AliasCandidates found;
  if (value) found = alias_candidates(ctx, symbol, name, *value, scope, is_local_declaration);
  // The drop has to come before the inserts below. It removes `symbol` both as a key and from the
  // lists of others, so run afterwards it would erase the aliases just recorded.
  drop_aliases_of(ctx, symbol);
  NarrowingState& state = ctx.narrowing_state;
  if (found.guards_x) state.dependent_symbols[*found.guards_x].push_back(symbol);
  if (found.guarded) state.dependent_symbols[symbol].push_back(*found.guarded);
  if (found.bound) state.numeric_bounds.insert_or_assign(symbol, *found.bound);
  if (found.path) ctx.ir_state.field_path_key_lists[symbol.value()].push_back(std::move(*found.path));
}

// Returns a copy, so a caller can loop over it while the facts it builds change the map.
std::vector<SymbolIndex> dependent_symbols_of(const AnalysisContext& ctx, SymbolIndex symbol) {
  const auto& map = ctx.narrowing_state.dependent_symbols;
  const auto it = map.find(symbol);
  return it == map.end() ? std::vector<SymbolIndex>{} : it->second;
}

// Spreads a fact about `symbol` in `scope` to its dependent variables first and then to its
// dependent field paths. `truthy` selects the stronger fact; otherwise the dependents become
// non-nil only.
void propagate_alias_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, bool truthy) {
  for (SymbolIndex d : dependent_symbols_of(ctx, symbol)) {
    const FactTarget target = FactTarget::symbol(d);
    // The insert doubles as a visited mark: a dependent already non-nil in this scope is passed
    // over and gets no further version. That also ends the spreading when two variables depend on
    // each other.
    if (!ctx.facts.non_nil[scope].insert(target).second) continue;
    if (!truthy) {
      push_non_nil_version(ctx, d, scope);
      continue;
    }
    ctx.facts.truthy[scope].insert(target);
    // Limited to file-local symbols with at most one counted version. The count is taken before
    // the truthy version is pushed for this fact.
    if (!d.is_global() && counted_versions(ctx, d) < 2) ctx.facts.truthy_before_assignment.insert(d);
    push_truthy_version(ctx, d, scope);
    propagate_truthy_facts(ctx, d, scope);
  }
  const auto& lists = ctx.ir_state.field_path_key_lists;
  const auto it = lists.find(symbol.value());
  if (it == lists.end()) return;
  // The list is copied because the fact builders in the loop receive the mutable context and may
  // change the stored one.
  const std::vector<FactTarget> paths = it->second;
  for (const FactTarget& item : paths) {
    const PathTarget* path = item.as_path();
    const std::string* root = path ? ctx.symbol(path->root).name.text() : nullptr;
    // The builders below take names, not symbols. If the root's name now resolves to something
    // else, such as a local that shadows it, the fact would land on the wrong variable, so the
    // path is skipped.
    if (!root || lookup_name(ctx, SymbolNameRef::name(*root), scope) != std::optional<SymbolIndex>(path->root))
      continue;
    std::vector<std::string> names{*root};
    names.insert(names.end(), path->names.begin(), path->names.end());
    if (truthy) fact_path_truthy_plain(ctx, names, scope);
    else fact_path_non_nil_plain(ctx, names, scope);
  }
}

// Each record says that its key is truthy once all its member symbols are. With members a and b,
// making b truthy here completes the record if a is already truthy in this scope or an enclosing
// one. The implied keys are gathered before any fact is built, so the loop over the records is not
// disturbed by the builder coming back here.
void propagate_truthy_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  if (ctx.facts.truthy.empty()) return;
  std::vector<SymbolIndex> implied;
  for (const SymbolGroupFact& record : ctx.ir_state.symbol_group_facts) {
    const auto& members = record.symbols;
    // Only records that list `symbol` can have been completed by the new fact.
    if (std::find(members.begin(), members.end(), symbol) == members.end()) continue;
    if (!scope_encloses(ctx, record.scope, scope)) continue;
    if (!std::all_of(members.begin(), members.end(), [&](SymbolIndex m) { return truthy_outward(ctx, m, scope); }))
      continue;
    if (std::find(implied.begin(), implied.end(), record.key) == implied.end()) implied.push_back(record.key);
  }
  for (SymbolIndex v : implied) {
    // Asked again for each key, because building the fact for an earlier one may already have made
    // this one truthy. The test also ends records that imply each other in a circle.
    if (truthy_outward(ctx, v, scope)) continue;
    // The builder comes back here for v, so chains of conjunctions recurse.
    platform::grow_stack([&] { fact_symbol_truthy_after(ctx, scope, v); });
  }
}

// Turns a stored type test into a fact about the variable that was tested, not about `symbol`.
// Only an equality test qualifies, as an inequality names no single type; a test for "nil" and a
// type name that maps to no type give none.
std::optional<ConditionFact> type_test_alias_of(const AnalysisContext& ctx, SymbolIndex symbol) {
  const auto& aliases = ctx.ir_state.type_test_aliases;
  const auto it = aliases.find(symbol);
  if (it == aliases.end() || !it->second.equal || it->second.type_name == "nil") return std::nullopt;
  std::optional<core::ValueType> type = lua_type_name_to_type(it->second.type_name);
  if (!type) return std::nullopt;
  return ConditionFact{it->second.tested, CondFactKind::TypeIs, std::move(type)};
}

}  // namespace orvane::engine::analysis::narrowing
