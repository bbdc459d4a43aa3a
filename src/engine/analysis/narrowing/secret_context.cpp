// The secret context a condition establishes for a polarity, recorded over byte ranges.
#include "engine/analysis/narrowing/secret_context.hpp"

#include <algorithm>
#include <charconv>

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/scope_ranges.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/secret_narrowing.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Works out what a condition proves about secret values when it is true or when it is false, and
// records that over the byte range where it holds. A recursive walk goes through negation,
// grouping and and/or into one SecretContext; calls add what their function's secret metadata
// states, and variables add what was stored when a condition was assigned to them. Results are
// cached by node, scope and polarity. Entries are built with offsets 0, 0 and get real ones only
// when record_secret_range stamps its own copy, so cached contexts stay independent of position.
constexpr int kOwnerSteps = 16;

// Start fills the high half and end the low half: 1 and 2 give (1 << 32) | 2 = 4294967298. Keys
// are unique as long as offsets fit in 32 bits.
std::uint64_t span_key(TextSize start, TextSize end) {
  return (static_cast<std::uint64_t>(start) << 32) | static_cast<std::uint64_t>(end);
}

bool is_method_call(const SyntaxNode& call) { return call.kind() == SyntaxKind::MethodCall; }

// The keys of the arguments a binding list names; none when one cannot be identified.
std::optional<std::vector<BoundArgument>> resolve_bindings(const AnalysisData& data, FunctionIndex function,
                                                           std::span<const ExprId> args, bool is_method,
                                                           const std::vector<core::SecretArgBinding>& bindings) {
  // An empty binding list gives an empty vector, not nullopt; callers still record an entry for
  // it.
  std::vector<BoundArgument> out;
  for (const core::SecretArgBinding& b : bindings) {
    const std::optional<std::uint64_t> index = param_index_by_name(data, function, b.guard_param, is_method);
    if (!index) return std::nullopt;
    // An argument the call leaves out counts as nil: with two arguments, index 2 fails `2 < 2` and
    // the key stays SecretKeyNil. Only an argument that is present but has no key voids the whole
    // list.
    SecretValueKey key = SecretKeyNil{};
    if (*index < args.size()) {
      std::optional<SecretValueKey> found = secret_value_key(data, args[*index]);
      if (!found) return std::nullopt;
      key = std::move(*found);
    }
    out.push_back(BoundArgument{std::move(key), b.callee_params});
  }
  return out;
}

// "3" or "+3": bit 1 << 3 for 0..5; anything else, a sign, a base prefix or an overflow: 0.
core::RestrictionBits restriction_bit_of_number(std::string_view text) {
  // from_chars accepts no plus sign, so one is removed here. For "++3" the second plus remains and
  // the result is 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed. "0x3" parses as 0 without an error but stops at the x, while a number
  // too large for 64 bits is consumed to its end and sets only the error.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value <= 5 ? static_cast<core::RestrictionBits>(1u << value) : 0;
}

core::RestrictionBits restriction_bit_of_path(std::span<const std::string> path) {
  return core::secrets::addon_restriction_path_bit(path).value_or(0);
}

// The restriction an argument names: a small number, or Enum.AddOnRestrictionType.X
// (also through one local alias of a prefix of that path).
core::RestrictionBits restriction_bit_of_argument(const AnalysisData& data, ExprId arg) {
  // A known number decides alone: if it is outside 0 to 5 the answer is 0 and no path is tried.
  if (auto it = data.number_values.find(arg); it != data.number_values.end())
    return restriction_bit_of_number(it->second);
  std::vector<std::string> names;
  ExprId current = arg;
  const Expr::SymbolRef* root = nullptr;
  // Ids point backwards, so the walk ends.
  while (true) {
    const Expr& e = data.expr(current);
    if (const auto* w = e.as<Expr::SameAs>()) {
      current = w->inner;
    } else if (const auto* w = e.as<Expr::NonNilView>()) {
      current = w->inner;
    } else if (const auto* w = e.as<Expr::TruthyView>()) {
      current = w->inner;
    } else if (const auto* access = e.as<Expr::FieldAccess>()) {
      // Names are collected from the last to the first: for A.B.C the walk pushes C, then B, and
      // ends at the symbol A. They are reversed below.
      names.push_back(access->name);
      current = access->receiver;
    } else {
      root = e.as<Expr::SymbolRef>();
      break;
    }
  }
  if (!root) return 0;
  std::reverse(names.begin(), names.end());
  const std::string* root_name = data.symbol(root->symbol).name.text();
  if (!root_name) return 0;
  std::vector<std::string> path{*root_name};
  path.insert(path.end(), names.begin(), names.end());
  if (const core::RestrictionBits bit = restriction_bit_of_path(path)) return bit;
  const Symbol& symbol = data.symbol(root->symbol);
  // The version is checked against the list before it is used as an index, and a version without a
  // source expression has no alias to follow.
  if (root->version >= symbol.versions.size() || !symbol.versions[root->version].source) return 0;
  const std::optional<SymbolPath> alias = expr_symbol_path(data, *symbol.versions[root->version].source);
  if (!alias) return 0;
  const std::string* alias_root = data.symbol(alias->root).name.text();
  if (!alias_root) return 0;
  // With `local R = Enum.AddOnRestrictionType`, the argument R.X has names {X} and the alias
  // supplies Enum and AddOnRestrictionType, so the rebuilt path is Enum.AddOnRestrictionType.X.
  std::vector<std::string> rebuilt{*alias_root};
  rebuilt.insert(rebuilt.end(), alias->names.begin(), alias->names.end());
  rebuilt.insert(rebuilt.end(), names.begin(), names.end());
  return restriction_bit_of_path(rebuilt);
}

// A name or field expression whose static path has only literal bracket keys: its path.
std::optional<std::vector<std::string>> literal_var_path(const AstExpr& e) {
  // A key such as t[i] can stand for different fields at run time, so an expression with one has
  // no single path.
  if (e.kind() != AstExpr::Kind::Var || e.node().has_non_constant_bracket_key()) return std::nullopt;
  std::vector<std::string> path = e.node().static_path();
  if (path.empty()) return std::nullopt;
  return path;
}

// Declared ahead because walk and walk_binary call each other.
void walk(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope, bool polarity, SecretContext& acc);

// The accessible-argument step: a guard call on its clearing side makes the secret
// fields passed to it accessible.
void record_accessible_fields(AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex scope, bool polarity,
                              SecretContext& acc) {
  const std::optional<CallGuard> guard = call_secret_guard(ctx, call, scope);
  // An Accessible guard proves something when true and the other kinds when false, so the kind
  // test has to equal the polarity.
  if (!guard || (guard->kind == core::SecretGuardKind::Accessible) != polarity) return;
  const std::vector<ExprId> args = call_argument_ids(ctx, call);
  std::vector<ExprId> taken;
  // A vararg guard covers the arguments from its index on: index 1 with three arguments takes
  // args[1] and args[2]. A named parameter takes one argument, or none if the call is too short.
  if (guard->param == "...") {
    for (std::size_t i = guard->index; i < args.size(); ++i) taken.push_back(args[i]);
  } else if (guard->index < args.size()) {
    taken.push_back(args[guard->index]);
  }
  for (ExprId arg : taken) {
    const auto* access = ctx.expr(skip_transparent_wrappers(ctx, arg)).as<Expr::FieldAccess>();
    if (!access) continue;
    // Copied: the key lookup reads other expressions.
    const std::string field = access->name;
    const ExprId receiver = access->receiver;
    if (std::optional<SecretValueKey> key = secret_value_key(ctx, receiver))
      acc.fields.push_back(SecretFieldEntry{field, std::move(*key), 0, 0});
  }
}

void walk_binary(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope, bool polarity, SecretContext& acc) {
  const std::optional<Operator> op = expr.node().binary_operator();
  if (!op) return;
  const std::vector<AstExpr> operands = expr.node().child_expressions();
  // A true `and` means both sides are true, and a false `or` means both are false, so each operand
  // keeps the polarity. The opposite outcomes do not tell which side decided and go to the special
  // cases below.
  if ((*op == Operator::And && polarity) || (*op == Operator::Or && !polarity)) {
    for (const AstExpr& operand : operands) {
      // Operands may have been answered earlier, so the cache is asked first. An operand walked
      // here is not stored under its own key; only condition_secret_context does that for the
      // whole condition.
      if (SharedFacts<SecretContext> hit = cached_condition_facts(ctx, operand.node(), scope, polarity))
        merge_secret_context(acc, *hit);
      else
        walk(ctx, operand, scope, polarity, acc);
    }
    return;
  }
  if (operands.size() != 2) return;
  const AstExpr& a = operands[0];
  const AstExpr& b = operands[1];
  // Reached only for polarity false. `X and X.f(v)` is treated as a presence test followed by the
  // call, so its false side is read as the call being false.
  if (*op == Operator::And) {
    if (is_api_presence_guard(ctx, a, b, scope)) walk(ctx, b, scope, false, acc);
    return;
  }
  // Reached only for polarity true. `not X or X.f(v)` is the mirror form: with X taken as present,
  // the whole is true because the call is.
  if (*op == Operator::Or) {
    if (a.kind() != AstExpr::Kind::Unary || a.node().unary_operator() != Operator::Not) return;
    const std::optional<AstExpr> x = a.node().first_child_expression();
    if (x && is_api_presence_guard(ctx, *x, b, scope)) walk(ctx, b, scope, true, acc);
    return;
  }
  if ((*op == Operator::Equal && polarity) || (*op == Operator::NotEqual && !polarity)) {
    // The call may stand on either side, so the second order is tried only if the first does not
    // fit; a comparison is thus recorded once.
    if (!record_call_comparison(ctx, a, b, scope, acc)) record_call_comparison(ctx, b, a, scope, acc);
  }
}

void walk(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope, bool polarity, SecretContext& acc) {
  // Recursion is as deep as the condition is nested, so each level goes through grow_stack. The
  // lambda captures by reference and must run before walk returns.
  platform::grow_stack([&] {
    switch (expr.kind()) {
      case AstExpr::Kind::Unary:
        // Negation flips the polarity: `not (a or b)` asked for true walks the group for false,
        // where both operands of the `or` contribute.
        if (expr.node().unary_operator() == Operator::Not)
          if (std::optional<AstExpr> inner = expr.node().first_child_expression())
            walk(ctx, *inner, scope, !polarity, acc);
        return;
      case AstExpr::Kind::Grouped:
        if (std::optional<AstExpr> inner = expr.node().first_child_expression())
          walk(ctx, *inner, scope, polarity, acc);
        return;
      case AstExpr::Kind::Binary:
        walk_binary(ctx, expr, scope, polarity, acc);
        return;
      case AstExpr::Kind::Var:
        // For `local ok = f(v)` and a later `if ok`, this merges the side stored by
        // record_condition_secret_context.
        if (std::optional<SymbolIndex> symbol = var_operand_symbol(ctx, expr, scope))
          if (std::optional<SecretContext> stored = condition_variable_context(ctx, *symbol, polarity))
            merge_secret_context(acc, *stored);
        return;
      case AstExpr::Kind::Call: {
        const SecretCallMode mode = polarity ? SecretCallMode(SecretWhenTrue{}) : SecretCallMode(SecretWhenFalse{});
        record_call_secret_effects(ctx, expr.node(), scope, mode, acc);
        record_accessible_fields(ctx, expr.node(), scope, polarity, acc);
        return;
      }
      default:
        return;
    }
  });
}

ConditionVariableNarrowing stored_narrowing(const SecretNarrowing& answer) {
  // The flag tells the two forms apart: true for the single target of SecretIs, false for the
  // target list of NotSecret.
  if (const auto* one = std::get_if<SecretIs>(&answer)) return ConditionVariableNarrowing{{one->target}, true};
  return ConditionVariableNarrowing{std::get<NotSecret>(answer).targets, false};
}

}  // namespace

void merge_secret_context(SecretContext& accumulator, const SecretContext& other) {
  // Merging only adds: flags and bits are combined with or (1 and 8 give 9) and lists are appended
  // with duplicates kept. The two contexts must be different objects, since a vector cannot insert
  // a range of itself.
  accumulator.all_cleared = accumulator.all_cleared || other.all_cleared;
  accumulator.inactive_restrictions |= other.inactive_restrictions;
  accumulator.cleared.insert(accumulator.cleared.end(), other.cleared.begin(), other.cleared.end());
  accumulator.satisfied.insert(accumulator.satisfied.end(), other.satisfied.begin(), other.satisfied.end());
  accumulator.fields.insert(accumulator.fields.end(), other.fields.begin(), other.fields.end());
}

void walk_secret_context(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope, bool polarity,
                         SecretContext& accumulator) {
  walk(ctx, condition, scope, polarity, accumulator);
}

void record_call_secret_effects(AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex scope,
                                const SecretCallMode& mode, SecretContext& accumulator) {
  const std::optional<FunctionIndex> function = call_target_function(ctx, call, scope);
  if (function) apply_call_secret_effects(ctx, *function, call, mode, accumulator);
}

void apply_call_secret_effects(AnalysisContext& ctx, FunctionIndex function, const SyntaxNode& call,
                               const SecretCallMode& mode, SecretContext& accumulator) {
  const Function& f = ctx.function(function);
  if (!f.secret) return;
  // Copied: finding the arguments reads and indexes the expression list.
  const core::SecretMeta meta = *f.secret;
  const bool when_true = std::holds_alternative<SecretWhenTrue>(mode);
  // The true side reads only `satisfies`; the false and equality modes read only `clears` and
  // `restriction_guard`. Leaving here avoids looking up the arguments for nothing.
  if (when_true ? !meta.satisfies : (!meta.clears && !meta.restriction_guard)) return;
  const bool is_method = is_method_call(call);
  const std::vector<ExprId> args = call_argument_ids(ctx, call);

  if (when_true) {
    if (auto bindings = resolve_bindings(ctx, function, args, is_method, meta.satisfies->bindings))
      accumulator.satisfied.push_back(SecretSatisfyEntry{meta.satisfies->precondition, std::move(*bindings), 0, 0});
    return;
  }
  const auto* equals = std::get_if<SecretEquals>(&mode);
  // The true mode has already returned, so no `equals` in the metadata matches only the plain
  // false mode. Metadata with one matches only a comparison with exactly that path: "A.B" matches
  // SecretEquals "A.B" and nothing else.
  auto matches = [&](const std::optional<std::string>& wanted) {
    return wanted ? (equals && equals->path == *wanted) : !equals;
  };
  if (meta.clears && matches(meta.clears->equals)) {
    // The bindings must resolve even when `all` is set, although all_cleared then does not use
    // them.
    if (auto bindings = resolve_bindings(ctx, function, args, is_method, meta.clears->bindings)) {
      if (meta.clears->all)
        accumulator.all_cleared = true;
      else
        accumulator.cleared.push_back(SecretClearEntry{meta.clears->predicates, std::move(*bindings), 0, 0});
    }
  }
  if (meta.restriction_guard && matches(meta.restriction_guard->equals)) {
    const std::string& restriction = meta.restriction_guard->restriction;
    core::RestrictionBits bit = 0;
    // The text is first tried as the name of a restriction and only then as the name of a
    // parameter, whose argument names the restriction. If neither works the bit stays 0 and the
    // mask below is unchanged.
    if (std::optional<core::RestrictionBits> named = core::secrets::restriction_bit(restriction)) {
      bit = *named;
    } else if (std::optional<std::uint64_t> index = param_index_by_name(ctx, function, restriction, is_method);
               index && *index < args.size()) {
      bit = restriction_bit_of_argument(ctx, args[*index]);
    }
    accumulator.inactive_restrictions |= bit;
  }
}

bool record_call_comparison(AnalysisContext& ctx, const AstExpr& call, const AstExpr& other, ScopeIndex scope,
                            SecretContext& accumulator) {
  if (call.kind() != AstExpr::Kind::Call) return false;
  const std::optional<std::vector<std::string>> path = literal_var_path(other);
  if (!path) return false;
  // Joins the path with dots, so {A, B} becomes "A.B", the form compared with the metadata's
  // `equals`.
  std::string text;
  for (const std::string& segment : *path) {
    if (!text.empty()) text += '.';
    text += segment;
  }
  record_call_secret_effects(ctx, call.node(), scope, SecretEquals{std::move(text)}, accumulator);
  // True says that the comparison had the right shape, not that an effect was found; it stops
  // walk_binary from trying the swapped order.
  return true;
}

bool is_api_presence_guard(const AnalysisData& data, const AstExpr& x, const AstExpr& y, ScopeIndex scope) {
  // Looks through negation and grouping to the call. The number of negations does not matter here,
  // because walk flips the polarity itself when it visits y.
  std::optional<AstExpr> current = y;
  // Each step moves to a child node, so the loop ends.
  while (current && current->kind() != AstExpr::Kind::Call) {
    if (current->kind() == AstExpr::Kind::Unary) {
      if (current->node().unary_operator() != Operator::Not) return false;
    } else if (current->kind() != AstExpr::Kind::Grouped) {
      return false;
    }
    current = current->node().first_child_expression();
  }
  if (!current) return false;
  const std::optional<std::vector<std::string>> x_path = literal_var_path(x);
  if (!x_path) return false;
  const std::optional<SyntaxNode> callee = current->node().call_target();
  if (!callee) return false;
  const std::vector<std::string> callee_path = callee->static_path();
  // The tested path must be a prefix of the callee's: {C} fits {C, f}, and an equal path fits too.
  // The length is compared first because std::equal would otherwise read past the callee's end.
  if (callee_path.size() < x_path->size() || !std::equal(x_path->begin(), x_path->end(), callee_path.begin()))
    return false;
  // Only a global root counts, so a local variable that shadows the name does not qualify.
  const std::optional<SymbolIndex> root = lookup_name(data, SymbolNameRef::name(x_path->front()), scope);
  return root && root->is_global();
}

void record_secret_range(AnalysisContext& ctx, SecretContext context, ScopeIndex scope, TextSize start,
                         TextSize end) {
  if (start >= end || context.empty()) return;
  // The context is this function's own copy, so stamping leaves the cached one alone. It comes
  // before the duplicate test because stored contexts already carry their offsets.
  for (SecretClearEntry& e : context.cleared) e.start = start, e.end = end;
  for (SecretSatisfyEntry& e : context.satisfied) e.start = start, e.end = end;
  for (SecretFieldEntry& e : context.fields) e.start = start, e.end = end;

  ScopeIndex owner = scope;
  // Climbs to the nearest scope that has a range at `start`, at most 16 steps, which also ends the
  // loop on a cyclic parent chain. If none is found, the last scope reached becomes the owner.
  for (int step = 0; step < kOwnerSteps; ++step) {
    if (ir::narrowest_range_of_scope(ctx, owner, start, RangeTie::Later) || owner.value() >= ctx.scopes.size()) break;
    const std::optional<ScopeIndex> parent = ctx.scopes[owner.value()].parent;
    if (!parent) break;
    owner = *parent;
  }

  std::vector<SecretRange>& ranges = ctx.narrowing.secret_ranges;
  NarrowingState& state = ctx.narrowing_state;
  // Catches up on ranges appended elsewhere: with 2 indexed and 5 in the list, positions 2, 3 and
  // 4 are added. This relies on ranges only being appended, as the index stores positions.
  for (std::size_t i = state.secret_ranges_indexed; i < ranges.size(); ++i)
    state.secret_ranges_by_span[span_key(ranges[i].start, ranges[i].end)].push_back(static_cast<std::uint32_t>(i));
  std::vector<std::uint32_t>& same_span = state.secret_ranges_by_span[span_key(start, end)];
  for (std::uint32_t p : same_span)
    if (ranges[p].scope == owner && ranges[p].context == context) {
      // The mark has to move on this early exit too, or the next call would index the same
      // positions again.
      state.secret_ranges_indexed = ranges.size();
      return;
    }
  // The position is read before push_back, while the size still equals the index of the new range.
  same_span.push_back(static_cast<std::uint32_t>(ranges.size()));
  ranges.push_back(SecretRange{std::move(context), owner, start, end});
  state.secret_ranges_indexed = ranges.size();
}

SharedFacts<SecretContext> condition_secret_context(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                                                    bool polarity) {
  // The pointer is tested, not its content, so a cached empty context is a hit and a condition
  // that proves nothing is not walked again.
  if (SharedFacts<SecretContext> hit = cached_condition_facts(ctx, condition.node(), scope, polarity)) return hit;
  SecretContext context;
  walk(ctx, condition, scope, polarity, context);
  SharedFacts<SecretContext> shared = std::make_shared<const SecretContext>(std::move(context));
  store_condition_facts(ctx, condition.node(), scope, polarity, shared);
  return shared;
}

void record_secret_context_for_block(AnalysisContext& ctx, const AstExpr& condition, ScopeIndex scope,
                                     ScopeIndex owner, bool polarity, TextSize start, TextSize end) {
  // The pointer is never null, being either a tested hit or newly made. Dereferencing it copies
  // the context into the by-value parameter, which is then stamped.
  record_secret_range(ctx, *condition_secret_context(ctx, condition, scope, polarity), owner, start, end);
}

void record_condition_secret_context(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                                     std::optional<AstExpr> value) {
  auto& variables = ctx.narrowing_state.condition_variables;
  // Without a value the old facts are dropped, so a later test of the variable does not use what
  // its former value proved.
  if (!value) {
    variables.erase(symbol);
    return;
  }
  // All answers are gathered before the entry is replaced. In `ok = ok and f(v)` the value names
  // the symbol itself, and the walk has to find the facts of the old `ok`.
  const std::optional<SecretNarrowing> when_true = secret_narrowing_of(ctx, *value, scope, true);
  const std::optional<SecretNarrowing> when_false = secret_narrowing_of(ctx, *value, scope, false);
  ConditionVariableFacts facts;
  facts.when_true = *condition_secret_context(ctx, *value, scope, true);
  facts.when_false = *condition_secret_context(ctx, *value, scope, false);
  if (when_true) facts.narrowing_true = stored_narrowing(*when_true);
  if (when_false) facts.narrowing_false = stored_narrowing(*when_false);
  // A value that proves nothing on either side erases the entry, so facts from an earlier
  // assignment cannot survive.
  if (!when_true && !when_false && facts.when_true.empty() && facts.when_false.empty()) {
    variables.erase(symbol);
    return;
  }
  variables.insert_or_assign(symbol, std::move(facts));
}

std::optional<SecretContext> condition_variable_context(const AnalysisContext& ctx, SymbolIndex symbol,
                                                        bool polarity) {
  const auto& variables = ctx.narrowing_state.condition_variables;
  auto it = variables.find(symbol);
  if (it == variables.end()) return std::nullopt;
  const SecretContext& stored = polarity ? it->second.when_true : it->second.when_false;
  // An entry may hold facts for one side only; the empty side answers nullopt, as if nothing were
  // stored.
  if (stored.empty()) return std::nullopt;
  return stored;
}

}  // namespace orvane::engine::analysis::narrowing
