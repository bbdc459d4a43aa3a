// The facts one side of a condition establishes about names and field paths, as the
// lowering applies them to the right operand of `and` / `or`; chains start from the
// facts their cached left part already has, so a chain is walked once, not per level.
#include <algorithm>

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/callee_names.hpp"
#include "engine/analysis/narrowing/condition_cache.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxNode;

namespace {

// Derives what the outcome of a condition proves about names and field paths. The true_side and
// false_side functions read one operand; collect_chain walks an `and` or `or` chain, adds one fact
// per operand and starts from the cached list of the left part if there is one. And-chain cells
// hold true-side facts and or-chain cells false-side facts, keyed by scope, node index and
// polarity. compute_condition_facts does not store its result: a later lookup or a longer chain
// finds it only after condition_facts_store.
std::optional<AstExpr> inner_of(const AstExpr& grouped) { return grouped.node().first_child_expression(); }

// A `Var` of one static name that resolves in the scope.
std::optional<SymbolIndex> plain_var_symbol(const AnalysisData& data, const AstExpr& expr, ScopeIndex scope) {
  if (expr.kind() != AstExpr::Kind::Var) return std::nullopt;
  const std::vector<std::string> names = var_names(expr.node());
  // A dotted name such as `a.b` has two names and is left to path_var, so an expression passes at
  // most one of the two helpers.
  if (names.size() != 1) return std::nullopt;
  return lookup_name(data, SymbolNameRef::name(names.front()), scope);
}

// A `Var` of two or more static names whose first resolves: the base and the rest.
std::optional<std::pair<SymbolIndex, std::vector<std::string>>> path_var(const AnalysisData& data,
                                                                         const AstExpr& expr, ScopeIndex scope) {
  if (expr.kind() != AstExpr::Kind::Var) return std::nullopt;
  std::vector<std::string> names = var_names(expr.node());
  if (names.size() < 2) return std::nullopt;
  std::optional<SymbolIndex> base = lookup_name(data, SymbolNameRef::name(names.front()), scope);
  if (!base) return std::nullopt;
  // The base symbol now stands for the first name: `a.b.c` gives the symbol of a and {b, c}.
  names.erase(names.begin());
  return std::make_pair(*base, std::move(names));
}

// `x op nil` or `nil op x` with exactly two operands: x (the second operand is tried first).
std::optional<AstExpr> nil_compared(const AstExpr& test, Operator op) {
  if (test.kind() != AstExpr::Kind::Binary || test.node().binary_operator() != op) return std::nullopt;
  const std::vector<AstExpr> parts = test.node().child_expressions();
  if (parts.size() != 2) return std::nullopt;
  // For `nil == nil` this returns the left nil, which the callers then drop because it is not a
  // name.
  if (parts[1].node().is_nil_literal()) return parts[0];
  if (parts[0].node().is_nil_literal()) return parts[1];
  return std::nullopt;
}

// The operand of a `not`, parentheses looked through.
std::optional<AstExpr> negated_operand(const AstExpr& test) {
  if (test.kind() != AstExpr::Kind::Unary || test.node().unary_operator() != Operator::Not) return std::nullopt;
  // The loop below removes at most 256 layers of parentheses. With more, the result is still a
  // grouped expression, which the callers do not accept as a name, so no fact is made.
  std::optional<AstExpr> operand = test.node().first_child_expression();
  for (int steps = 0; operand && operand->kind() == AstExpr::Kind::Grouped && steps < 256; ++steps)
    operand = inner_of(*operand);
  return operand;
}

bool is_binary(const AstExpr& e, Operator op) {
  // A binary node without an operator compares unequal to each operator here, so it falls through
  // to split_chain.
  return e.kind() == AstExpr::Kind::Binary && e.node().binary_operator() == op;
}

// A binary expression without an operator whose second operand is an `op` of two
// operands: (first, r1, r2).
struct SplitChain {
  AstExpr first;
  AstExpr r1;
  AstExpr r2;
};
std::optional<SplitChain> split_chain(const AstExpr& e, Operator op) {
  // The missing operator is what marks this shape; a binary node that has one is handled by
  // is_binary.
  if (e.kind() != AstExpr::Kind::Binary || e.node().binary_operator()) return std::nullopt;
  const std::vector<AstExpr> parts = e.node().child_expressions();
  if (parts.size() != 2 || !is_binary(parts[1], op)) return std::nullopt;
  const std::vector<AstExpr> inner = parts[1].node().child_expressions();
  if (inner.size() != 2) return std::nullopt;
  // The operands stay in source order, with the first as the left part of the chain and the other
  // two as its single operands.
  return SplitChain{parts[0], inner[0], inner[1]};
}

ConditionFact symbol_fact(SymbolIndex symbol, CondFactKind kind, std::optional<core::ValueType> type = {}) {
  return ConditionFact{symbol, kind, std::move(type)};
}

// The fact a `type(x) == "name"` test gives for its type name.
std::optional<ConditionFact> type_name_fact(SymbolIndex symbol, const std::string& name) {
  if (std::optional<core::ValueType> type = lua_type_name_to_type(name))
    return symbol_fact(symbol, CondFactKind::TypeIs, std::move(*type));
  // Reached when the name has no type of its own. Such a value is still known not to be nil, since
  // type(nil) is "nil".
  if (name == "thread" || name == "userdata") return symbol_fact(symbol, CondFactKind::NonNil);
  return std::nullopt;
}

// A chain's list holds each fact once: a repeat changes nothing where the lowering
// applies the list, and the list of a long chain of few names stays short.
template <class Fact>
void push_unique(std::vector<Fact>& out, Fact fact) {
  // The search runs through the whole list, and facts keep the order in which they first appeared.
  if (std::find(out.begin(), out.end(), fact) == out.end()) out.push_back(std::move(fact));
}

template <class Fact, class Side>
void append_side(AnalysisContext& ctx, const AstExpr& e, ScopeIndex scope, std::vector<Fact>& out, Side side) {
  // An operand that proves nothing adds nothing, and the chain goes on with the next one.
  if (std::optional<Fact> f = side(ctx, e, scope)) push_unique(out, std::move(*f));
}

// The chain walk shared by the symbol and path lists: the cached facts of the left part
// (cell `cell` at polarity `polarity`), else the left part walked; then the right.
template <class Fact, class Side>
void collect_chain(AnalysisContext& ctx, ConditionFactsCache<SharedFacts<std::vector<Fact>>>& cell, bool polarity,
                   Operator op, const AstExpr& expr, ScopeIndex scope, std::vector<Fact>& out, Side side) {
  // The recursion goes one level deeper for each operand of a left-nested chain, so its depth
  // follows the length of the source.
  platform::grow_stack([&] {
    if (expr.kind() == AstExpr::Kind::Grouped) {
      // Parentheses on the left side do not end the chain: `(a and b) and c` is walked as three
      // operands.
      if (std::optional<AstExpr> inner = inner_of(expr)) collect_chain(ctx, cell, polarity, op, *inner, scope, out, side);
      return;
    }
    if (is_binary(expr, op)) {
      const std::vector<AstExpr> parts = expr.node().child_expressions();
      if (parts.size() != 2) return;
      bool hit = false;
      {
        // The inner block ends this read before the recursion, which opens its own read on the
        // same cell.
        CellRead<SharedFacts<std::vector<Fact>>> read(cell);
        // The key is the left operand's node, so `a and b and c` looks for the list of `a and b`
        // and then has only c to read.
        if (const SharedFacts<std::vector<Fact>>* cached = read.find(scope, parts[0].node().index(), polarity)) {
          // The cached list has no repeats, so an empty output can take it whole; otherwise its
          // facts are merged one at a time. Both ways copy, as the cached list is shared.
          if (out.empty()) {
            out = **cached;
          } else {
            for (const Fact& f : **cached) push_unique(out, f);
          }
          hit = true;
        }
      }
      // This walk fills no cell for the left part; lists are stored by the functions that answer
      // for a whole condition.
      if (!hit) collect_chain(ctx, cell, polarity, op, parts[0], scope, out, side);
      // The right operand is read as one test, not walked as a chain: `a and (b and c)` gives the
      // fact for a alone.
      append_side(ctx, parts[1], scope, out, side);
      return;
    }
    if (std::optional<SplitChain> split = split_chain(expr, op)) {
      // The first part may be a chain itself and is walked, while the two operands of the inner
      // operator are read as single tests.
      collect_chain(ctx, cell, polarity, op, split->first, scope, out, side);
      append_side(ctx, split->r1, scope, out, side);
      append_side(ctx, split->r2, scope, out, side);
      return;
    }
    // Anything that is not a chain of this operator counts as a chain of one operand.
    append_side(ctx, expr, scope, out, side);
  });
}

// Gives one fact, taken from the leftmost operand: `x ~= nil and y` says that x is non-nil and
// leaves y out. It recurses through condition_true_fact, so the inner nodes get cached answers
// too.
std::optional<ConditionFact> condition_true_step(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  if (is_binary(expr, Operator::And)) {
    const std::vector<AstExpr> parts = expr.node().child_expressions();
    return parts.empty() ? std::nullopt : condition_true_fact(ctx, parts[0], scope);
  }
  if (std::optional<SplitChain> split = split_chain(expr, Operator::And))
    return condition_true_fact(ctx, split->first, scope);
  if (expr.kind() == AstExpr::Kind::Grouped) {
    std::optional<AstExpr> inner = inner_of(expr);
    return inner ? condition_true_fact(ctx, *inner, scope) : std::nullopt;
  }
  // Other shapes, such as `not x`, give no single fact for the true side.
  if (is_binary(expr, Operator::Equal) || is_binary(expr, Operator::NotEqual) || expr.kind() == AstExpr::Kind::Var)
    return true_side_fact(ctx, expr, scope);
  return std::nullopt;
}

}  // namespace

// Reads what follows when the operand is false: a false `not x` makes x truthy and a false `x ==
// nil` makes it non-nil. A plain `x` gives nothing here, because a false x may be nil or the value
// false.
std::optional<ConditionFact> false_side_fact(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  if (std::optional<AstExpr> operand = negated_operand(expr)) {
    if (std::optional<SymbolIndex> s = plain_var_symbol(ctx, *operand, scope))
      return symbol_fact(*s, CondFactKind::Truthy);
    // Once the shape has matched, a subject that is not a plain name ends the search;
    // false_side_path_fact deals with field paths.
    return std::nullopt;
  }
  if (std::optional<AstExpr> subject = nil_compared(expr, Operator::Equal)) {
    if (std::optional<SymbolIndex> s = plain_var_symbol(ctx, *subject, scope))
      return symbol_fact(*s, CondFactKind::NonNil);
    return std::nullopt;
  }
  if (expr.kind() == AstExpr::Kind::Grouped) {
    std::optional<AstExpr> inner = inner_of(expr);
    if (!inner) return std::nullopt;
    // Nested parentheses recurse, so the stack is grown here as in the chain walk.
    return platform::grow_stack([&] { return false_side_fact(ctx, *inner, scope); });
  }
  return std::nullopt;
}

std::optional<ConditionFact> true_side_fact(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  if (std::optional<AstExpr> subject = nil_compared(expr, Operator::NotEqual)) {
    if (std::optional<SymbolIndex> s = plain_var_symbol(ctx, *subject, scope))
      return symbol_fact(*s, CondFactKind::NonNil);
    return std::nullopt;
  }
  if (is_binary(expr, Operator::Equal)) {
    const std::vector<AstExpr> parts = expr.node().child_expressions();
    if (parts.size() != 2) return std::nullopt;
    // The direct `type(x)` form is tried first, and the alias form only when that finds no symbol.
    std::optional<SymbolIndex> tested = type_call_tested_symbol(ctx, parts[0], parts[1], scope);
    if (!tested) tested = type_alias_tested_symbol(ctx, parts[0], parts[1], scope);
    if (!tested) return std::nullopt;
    // Both sides are passed because the type name may stand on either side of the comparison.
    std::optional<std::string> name = literal_type_name(parts[0], parts[1]);
    if (!name) return std::nullopt;
    return type_name_fact(*tested, *name);
  }
  if (expr.kind() == AstExpr::Kind::Var) {
    std::optional<SymbolIndex> s = plain_var_symbol(ctx, expr, scope);
    if (!s) return std::nullopt;
    // A name that stands for an earlier type test gives the fact of that test in place of its own
    // truthiness; an operand yields one fact, so the alias has to be asked first.
    if (std::optional<ConditionFact> alias = type_test_alias_of(ctx, *s)) return alias;
    return symbol_fact(*s, CondFactKind::Truthy);
  }
  if (expr.kind() == AstExpr::Kind::Grouped) {
    std::optional<AstExpr> inner = inner_of(expr);
    if (!inner) return std::nullopt;
    return platform::grow_stack([&] { return true_side_fact(ctx, *inner, scope); });
  }
  return std::nullopt;
}

// The counterpart of false_side_fact for field paths: a false `not a.b` gives the base symbol of
// a, the path {b} and Truthy. A one-name subject gives nothing here.
std::optional<PathFact> false_side_path_fact(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  if (std::optional<AstExpr> operand = negated_operand(expr)) {
    if (auto path = path_var(ctx, *operand, scope)) return PathFact{std::move(path->second), path->first, CondFactKind::Truthy, {}};
    return std::nullopt;
  }
  if (std::optional<AstExpr> subject = nil_compared(expr, Operator::Equal)) {
    if (auto path = path_var(ctx, *subject, scope)) return PathFact{std::move(path->second), path->first, CondFactKind::NonNil, {}};
    return std::nullopt;
  }
  if (expr.kind() == AstExpr::Kind::Grouped) {
    std::optional<AstExpr> inner = inner_of(expr);
    if (!inner) return std::nullopt;
    return platform::grow_stack([&] { return false_side_path_fact(ctx, *inner, scope); });
  }
  return std::nullopt;
}

std::optional<PathFact> true_side_path_fact(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  if (std::optional<AstExpr> subject = nil_compared(expr, Operator::NotEqual)) {
    if (auto path = path_var(ctx, *subject, scope)) return PathFact{std::move(path->second), path->first, CondFactKind::NonNil, {}};
    return std::nullopt;
  }
  if (is_binary(expr, Operator::Equal)) {
    const std::vector<AstExpr> parts = expr.node().child_expressions();
    if (parts.size() != 2) return std::nullopt;
    auto tested = type_call_tested_path(ctx, parts[0], parts[1], scope);
    // An empty rest means the test is about the name itself, which true_side_fact covers.
    if (!tested || tested->second.empty()) return std::nullopt;
    std::optional<std::string> name = literal_type_name(parts[0], parts[1]);
    if (!name) return std::nullopt;
    std::optional<core::ValueType> type = lua_type_name_to_type(*name);
    // Type names without a type give no path fact at all; the NonNil answer of type_name_fact is
    // for plain names only.
    if (!type) return std::nullopt;
    return PathFact{std::move(tested->second), tested->first, CondFactKind::TypeIs, std::move(*type)};
  }
  if (expr.kind() == AstExpr::Kind::Var) {
    // Fields have no alias step, so `a.b` as a condition gives plain Truthy.
    if (auto path = path_var(ctx, expr, scope)) return PathFact{std::move(path->second), path->first, CondFactKind::Truthy, {}};
    return std::nullopt;
  }
  if (expr.kind() == AstExpr::Kind::Grouped) {
    std::optional<AstExpr> inner = inner_of(expr);
    if (!inner) return std::nullopt;
    return platform::grow_stack([&] { return true_side_path_fact(ctx, *inner, scope); });
  }
  return std::nullopt;
}

std::optional<ConditionFact> condition_true_fact(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  auto& cell = ctx.narrowing_state.single_fact_cache;
  const std::uint32_t node = expr.node().index();
  // The outer optional says whether an answer is stored and the inner one is the answer, so "no
  // fact" is remembered as well and is not worked out again.
  if (std::optional<std::optional<ConditionFact>> stored = cell_lookup(cell, scope, node, true)) return *stored;
  std::optional<ConditionFact> answer = platform::grow_stack([&] { return condition_true_step(ctx, expr, scope); });
  cell_store(cell, scope, node, true, answer);
  return answer;
}

void collect_or_chain_facts(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope,
                            std::vector<ConditionFact>& out) {
  // An `or` is false only if each operand is false, hence the false-side reader and the polarity
  // false. The polarity must match the one or_chain_facts stores under, or the walk would not find
  // the lists of left parts.
  collect_chain(ctx, ctx.narrowing_state.or_chain_cache, false, Operator::Or, expr, scope, out,
                [](AnalysisContext& c, const AstExpr& e, ScopeIndex s) { return false_side_fact(c, e, s); });
}

std::vector<ConditionFact> or_chain_facts(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  auto& cell = ctx.narrowing_state.or_chain_cache;
  const std::uint32_t node = expr.node().index();
  // A hit is copied out, so the caller may change its list without touching the cached one.
  if (SharedFacts<std::vector<ConditionFact>> hit = cell_lookup(cell, scope, node, false)) return *hit;
  std::vector<ConditionFact> facts;
  collect_or_chain_facts(ctx, expr, scope, facts);
  // Stored under the whole chain's node, where a longer chain with this one as its left part will
  // look.
  return *cell_store(cell, scope, node, false, std::move(facts));
}

void collect_and_chain_facts(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope,
                             std::vector<ConditionFact>& out) {
  // An `and` is true only if each operand is true, so this pairs the true-side reader with the
  // polarity true. Facts already in the output are kept, and nothing is stored.
  collect_chain(ctx, ctx.narrowing_state.and_chain_cache, true, Operator::And, expr, scope, out,
                [](AnalysisContext& c, const AstExpr& e, ScopeIndex s) { return true_side_fact(c, e, s); });
}

std::vector<PathFact> or_chain_path_facts(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  auto& cell = ctx.narrowing_state.or_chain_path_cache;
  // Returns the cached start together with the operands still to be read, so this list is built in
  // a flat loop and not by the recursive walk.
  auto [cached, operands] = cached_chain_facts(ctx, cell, expr, Operator::Or, scope, false);
  std::vector<PathFact> facts = cached ? *cached : std::vector<PathFact>{};
  for (const AstExpr& operand : operands)
    if (std::optional<PathFact> f = false_side_path_fact(ctx, operand, scope)) push_unique(facts, std::move(*f));
  // The list is moved into the cell first and the result is copied from there.
  return *cell_store(cell, scope, expr.node().index(), false, std::move(facts));
}

void collect_and_chain_path_facts(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope,
                                  std::vector<PathFact>& out) {
  // Uses the same polarity as truthy_path_facts, which stores the finished list in this cell.
  collect_chain(ctx, ctx.narrowing_state.and_chain_path_cache, true, Operator::And, expr, scope, out,
                [](AnalysisContext& c, const AstExpr& e, ScopeIndex s) { return true_side_path_fact(c, e, s); });
}

// ---- the lowering's rows: the true side through the and-chain cells, the false side
// through the or-chain cells.

std::optional<std::vector<ConditionFact>> condition_facts_lookup(AnalysisContext& ctx, const AstExpr& condition,
                                                                 ScopeIndex scope) {
  // The lowering keeps its own copy: the list leaves narrowing here.
  if (SharedFacts<std::vector<ConditionFact>> hit =
          cell_lookup(ctx.narrowing_state.and_chain_cache, scope, condition.node().index(), true))
    return *hit;
  // None means the list has not been stored yet; a condition that proves nothing gives an empty
  // list once it is stored.
  return std::nullopt;
}

// Works without a look at the condition's own entry, though the walk may still start from the
// stored list of its left part.
std::vector<ConditionFact> compute_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  std::vector<ConditionFact> facts;
  collect_and_chain_facts(ctx, condition, scope, facts);
  return facts;
}

void condition_facts_store(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                           const std::vector<ConditionFact>& facts) {
  // The stored list also becomes the start of longer `and` chains, so it must be the one computed
  // for this same condition and scope; a wrong fact here would spread to each chain built on it.
  cell_store(ctx.narrowing_state.and_chain_cache, scope, condition.node().index(), true, facts);
}

std::vector<ConditionFact> falsy_condition_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  // The or-chain function does its own lookup and storing, so the false side needs no separate
  // store step.
  return or_chain_facts(ctx, condition, scope);
}

std::vector<PathFact> truthy_path_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  auto& cell = ctx.narrowing_state.and_chain_path_cache;
  const std::uint32_t node = condition.node().index();
  // Unlike the symbol facts of the true side, lookup, walk and storing all happen in this one
  // call.
  if (SharedFacts<std::vector<PathFact>> hit = cell_lookup(cell, scope, node, true)) return *hit;
  std::vector<PathFact> facts;
  collect_and_chain_path_facts(ctx, condition, scope, facts);
  // The walk has finished with the cell by now, and an empty list is stored too, so the next
  // request is a hit.
  return *cell_store(cell, scope, node, true, std::move(facts));
}

std::vector<PathFact> falsy_path_facts(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope) {
  return or_chain_path_facts(ctx, condition, scope);
}

}  // namespace orvane::engine::analysis::narrowing
