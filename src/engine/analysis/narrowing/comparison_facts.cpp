// Comparison facts: nil, literal, type-name, class and number comparisons of a name or
// field path, correlated pairs, defaulted operands, and the union fact of an `or` chain.
#include <algorithm>
#include <utility>

#include "engine/analysis/narrowing/condition_shapes.hpp"
#include "engine/analysis/narrowing/condition_walks.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/fact_writes.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "engine/analysis/number_literal.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::narrowing {

using core::ValueType;
using detail::is_nil_literal;
using syntax::AstExpr;
using syntax::Operator;

namespace {

bool is_ordered(Operator op) {
  return op == Operator::Less || op == Operator::Greater || op == Operator::LessEqual ||
         op == Operator::GreaterEqual;
}

// Gives the operator for swapped operands: `5 < n` says the same as `n > 5`. This is not negation,
// which would turn < into >=. Other operators are returned unchanged.
Operator mirrored(Operator op) {
  switch (op) {
    case Operator::Less: return Operator::Greater;
    case Operator::Greater: return Operator::Less;
    case Operator::LessEqual: return Operator::GreaterEqual;
    case Operator::GreaterEqual: return Operator::LessEqual;
    default: return op;
  }
}

// The `Var` compared with `nil`, the right operand looked at first.
std::optional<AstExpr> nil_compared_var(const AstExpr& left, const AstExpr& right) {
  // For `nil == nil` the subject becomes the left literal, which the kind check then rejects.
  const AstExpr* subject = is_nil_literal(right) ? &left : is_nil_literal(left) ? &right : nullptr;
  if (!subject || subject->kind() != AstExpr::Kind::Var) return std::nullopt;
  return *subject;
}

// A compared path: one name, or a longer path whose bracket keys are all literals.
std::vector<std::string> compared_path(const AstExpr& var) {
  std::vector<std::string> path = var_path(var);
  if (path.size() > 1 && var.node().has_non_constant_bracket_key()) return {};
  return path;
}

// The path must not be empty. Callers pass paths of two or more names, so the key always has at
// least one field after the base symbol.
std::vector<std::string> rest_of(const std::vector<std::string>& path) {
  return std::vector<std::string>(path.begin() + 1, path.end());
}

// `(x or D) op K` known to make x present.
void defaulted_operand_facts(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, Operator op,
                             ScopeIndex lookup, ScopeIndex target) {
  // In `(x or 0) > 3` a nil x would compare 0 > 3, which is false, so the true branch proves x is
  // set. Both operand orders are tried, and the flag tells the helper which side the defaulted
  // operand is on.
  std::optional<std::vector<std::string>> path = or_default_comparison_path(left, right, op, true);
  if (!path) path = or_default_comparison_path(right, left, op, false);
  if (!path || path->empty()) return;
  if (path->size() > 1) {
    fact_path_non_nil_plain(ctx, *path, target);
    return;
  }
  const std::optional<SymbolIndex> s = resolve_name(ctx, path->front(), lookup);
  if (!s) return;
  // Once x is known to be set, the names correlated with it and its aliases are updated too.
  add_non_nil(ctx, target, FactTarget::symbol(*s));
  propagate_correlated_facts(ctx, *s, target);
  propagate_alias_facts(ctx, *s, target, false);
}

// `a op b` on doubles for the four ordered operators.
bool compare_numbers(double a, Operator op, double b) {
  switch (op) {
    case Operator::Less:
      return a < b;
    case Operator::Greater:
      return a > b;
    case Operator::LessEqual:
      return a <= b;
    case Operator::GreaterEqual:
      return a >= b;
    // The caller draws a conclusion only from false, so true for any other operator means that
    // nothing is proved.
    default:
      return true;
  }
}

void ordered_facts(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, Operator op, ScopeIndex lookup,
                   ScopeIndex target) {
  // Only a plain name against a number literal qualifies. Both branches store the comparison with
  // the name on the left: `5 < n` is kept as n > 5, so the code below needs no second form.
  std::optional<OrderedComparison> cmp;
  if (left.kind() == AstExpr::Kind::Var) {
    std::optional<std::string> number = number_literal_text(right);
    if (number && var_path(left).size() == 1) cmp = ordered_comparison_of(left, op, std::move(*number));
  } else if (right.kind() == AstExpr::Kind::Var) {
    std::optional<std::string> number = number_literal_text(left);
    if (number && var_path(right).size() == 1) cmp = ordered_comparison_mirrored(right, op, std::move(*number));
  }
  if (!cmp) return;
  const std::optional<SymbolIndex> s = resolve_name(ctx, cmp->name, lookup);
  if (!s) return;

  // `n = g and E or V`: n differs from V only while g is truthy, so a comparison V
  // cannot pass proves g is set.
  if (auto bound = ctx.narrowing_state.numeric_bounds.find(*s); bound != ctx.narrowing_state.numeric_bounds.end()) {
    const auto [guarded, value] = bound->second;
    if (const std::optional<double> n = parse_lua_number_literal(cmp->number)) {
      // Example: with `n = g and E or 0`, the test `n > 0` fails for the value 0, so in this
      // branch n came from E and g is set. The test `n >= 0` passes for 0 and proves nothing about
      // g.
      if (!compare_numbers(value, cmp->op, *n) && !guarded.is_global()) {
        add_non_nil(ctx, target, FactTarget::symbol(guarded));
        push_non_nil_version(ctx, guarded, target);
      }
    }
  }

  // One comparison is kept per symbol and scope; a later one on the same symbol replaces the
  // earlier.
  ctx.facts.comparisons[target].insert_or_assign(
      *s, model::Comparison{static_cast<std::uint8_t>(model::operator_code(cmp->op)), cmp->number});
  // Ordering nil against a number raises an error in Lua, so reaching the branch proves n is not
  // nil. The fact is added here only when the propagation reports that it did not handle the
  // symbol, and only for locals.
  const bool handled = propagate_correlated_facts(ctx, *s, target);
  if (!handled && !s->is_global()) {
    add_non_nil(ctx, target, FactTarget::symbol(*s));
    push_non_nil_version(ctx, *s, target);
  }
}

// `type(x) == "name"` and its alias form; `is` says the branch knows the type holds.
void type_name_facts(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, bool is, ScopeIndex lookup,
                     ScopeIndex target, bool after) {
  // The subject is sought in three forms, in order: a name inside a direct type call, a name whose
  // type was stored in an alias, and a field path. The first match wins. The after variant exists
  // for names only; a path is recorded the same way in both cases.
  const std::optional<std::string> name = literal_type_name(left, right);
  if (!name) return;
  std::optional<SymbolIndex> s = type_call_tested_symbol(ctx, left, right, lookup);
  if (!s) s = type_alias_tested_symbol(ctx, left, right, lookup);
  if (s) {
    if (after)
      fact_symbol_type_test_after(ctx, target, *s, *name, is);
    else
      fact_symbol_type_test(ctx, target, *s, *name, is);
    return;
  }
  if (auto path = type_call_tested_path(ctx, left, right, lookup))
    fact_path_type_test(ctx, target, path->first, std::move(path->second), *name, is);
}

// Unlike compared_path, this accepts nothing but a plain name, since correlated groups hold
// symbols and not field paths.
std::optional<SymbolIndex> single_static_name(const AnalysisData& data, const AstExpr& e, ScopeIndex scope) {
  if (e.kind() != AstExpr::Kind::Var) return std::nullopt;
  const std::vector<std::string> path = e.node().static_path();
  if (path.size() != 1) return std::nullopt;
  return resolve_name(data, path.front(), scope);
}

// `a ~= b` over two members of one correlated group: all of the group is present.
void correlated_pair_facts(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, ScopeIndex lookup,
                           ScopeIndex target) {
  const std::optional<SymbolIndex> a = single_static_name(ctx, left, lookup);
  const std::optional<SymbolIndex> b = single_static_name(ctx, right, lookup);
  // A name compared with itself gives no evidence, so both operands must be different symbols.
  if (!a || !b || *a == *b) return;
  // Members of a group are nil together or set together. Two that differ cannot both be nil, so
  // marking one as set is enough for the group. The first group that holds both symbols decides.
  for (const std::vector<SymbolIndex>& group : ctx.ir_state.correlated_groups) {
    if (std::find(group.begin(), group.end(), *a) == group.end()) continue;
    if (std::find(group.begin(), group.end(), *b) == group.end()) continue;
    fact_symbol_non_nil_after(ctx, target, *a);
    return;
  }
}

// Here eq says whether the operands are equal in the target scope, whichever operator was written.
// The steps are not exclusive: one comparison may pass through several of them, and each ignores
// operands of a shape it does not know.
void branch_equality(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, bool eq, ScopeIndex lookup,
                     ScopeIndex target) {
  // A name gets a nil or non-nil fact. For a longer path the equal case records only that the path
  // is falsy.
  if (const std::optional<AstExpr> subject = nil_compared_var(left, right)) {
    const std::vector<std::string> path = compared_path(*subject);
    if (path.size() == 1) {
      if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), lookup)) {
        if (eq)
          fact_symbol_nil(ctx, target, *s);
        else
          fact_symbol_non_nil(ctx, target, *s);
      }
    } else if (path.size() > 1) {
      if (eq)
        fact_path_falsy(ctx, lookup, target, path);
      else
        fact_path_non_nil(ctx, lookup, target, path);
    }
  }

  if (!eq) correlated_pair_facts(ctx, left, right, lookup, target);

  if (auto literal = literal_equality_operands(left, right)) {
    const std::vector<std::string> path = compared_path(literal->first);
    ValueType& type = literal->second;
    if (path.size() == 1) {
      if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), lookup)) {
        // Equality with a literal both fixes the type and rules out nil, for `x == false` as well
        // as for strings. Correlated names and aliases then learn that x is set.
        if (eq) {
          set_narrowed(ctx, target, FactTarget::symbol(*s), std::move(type));
          add_non_nil(ctx, target, FactTarget::symbol(*s));
          propagate_correlated_facts(ctx, *s, target);
          propagate_alias_facts(ctx, *s, target, false);
        } else {
          // The exclusion is recorded for the scope and also as a new version of the symbol. The
          // type is moved in the second call, so the order of these two lines matters.
          fact_symbol_excludes_type(ctx, target, *s, type);
          push_excluded_version(ctx, *s, std::move(type), target, false);
        }
      }
    } else if (path.size() > 1) {
      if (const std::optional<SymbolIndex> base = resolve_name(ctx, path.front(), lookup)) {
        if (eq) {
          // The non-nil fact and the narrowed type share one key: base symbol plus the remaining
          // fields. For `a.b.c` that is a with b, c.
          const FactTarget key = FactTarget::path(*base, rest_of(path));
          add_non_nil(ctx, target, key);
          set_narrowed(ctx, target, key, std::move(type));
        } else {
          fact_path_excludes_type(ctx, target, *base, rest_of(path), std::move(type));
        }
      }
    }
  }

  type_name_facts(ctx, left, right, eq, lookup, target, false);

  // What follows draws on the operands being equal, so an unequal result must stop here.
  if (!eq) return;
  // Comparisons with nil or with a type name are already covered above and are kept out of the
  // general rule for equal expressions.
  if (!literal_type_name(left, right) && !is_nil_literal(left) && !is_nil_literal(right))
    fact_equal_expressions(ctx, left, right, lookup, target);
  record_string_equality(ctx, left, right, lookup, target);
  if (const std::optional<ClassNameTest> test = class_name_test(ctx, left, right, lookup))
    fact_target_is_class(ctx, test->target, test->class_name, target);
}

// The asserted condition holds from the statement on, so one scope serves for both lookup and
// facts. Of the nil comparisons only `x ~= nil` adds a fact; type name tests count for both
// operators, and class tests only for equality.
void assert_equality(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, Operator op, ScopeIndex scope) {
  if (op == Operator::NotEqual) {
    if (const std::optional<AstExpr> subject = nil_compared_var(left, right)) {
      const std::vector<std::string> path = compared_path(*subject);
      if (path.size() == 1) {
        if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), scope))
          fact_symbol_non_nil(ctx, scope, *s);
      } else if (path.size() > 1) {
        fact_path_non_nil_plain(ctx, path, scope);
      }
    }
  }
  type_name_facts(ctx, left, right, op == Operator::Equal, scope, scope, false);
  if (op != Operator::Equal) return;
  if (const std::optional<ClassNameTest> test = class_name_test(ctx, left, right, scope))
    fact_target_is_class(ctx, test->target, test->class_name, scope);
}

// The comparison is known false after the statement.
void exit_equality(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, Operator op, ScopeIndex scope) {
  // The facts are the reverse of the written test. After `if x == nil then return end` x is set,
  // and after `if mode ~= "a" then return end` mode is "a".
  const bool equal = op == Operator::Equal;
  if (equal) {
    if (const std::optional<AstExpr> subject = nil_compared_var(left, right)) {
      const std::vector<std::string> path = compared_path(*subject);
      if (path.size() == 1) {
        if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), scope))
          fact_symbol_non_nil_after(ctx, scope, *s);
      } else if (path.size() > 1) {
        fact_path_non_nil(ctx, scope, scope, path);
      }
    }
  }

  // The written `==` is false here, so the type is known not to hold; for `~=` it is known to
  // hold.
  type_name_facts(ctx, left, right, !equal, scope, scope, true);

  if (auto literal = literal_equality_operands(left, right)) {
    const std::vector<std::string> path = compared_path(literal->first);
    ValueType& type = literal->second;
    if (path.size() == 1) {
      if (const std::optional<SymbolIndex> s = resolve_name(ctx, path.front(), scope)) {
        // A plain name records the result as a new version of the symbol, while a longer path
        // below has its facts stored on the scope.
        if (equal)
          push_excluded_version(ctx, *s, std::move(type), scope, true);
        else
          push_narrowed_version(ctx, *s, std::move(type), scope, true);
      }
    } else if (path.size() > 1) {
      if (const std::optional<SymbolIndex> base = resolve_name(ctx, path.front(), scope)) {
        if (equal) {
          fact_path_excludes_type(ctx, scope, *base, rest_of(path), std::move(type));
        } else {
          const FactTarget key = FactTarget::path(*base, rest_of(path));
          // A path equal to a string or boolean literal cannot be nil, so both facts are stored
          // under the same key.
          add_non_nil(ctx, scope, key);
          set_narrowed(ctx, scope, key, std::move(type));
        }
      }
    }
  }

  // A failed `==` tells only which class the target is not, so class facts need the `~=` form,
  // whose failure means equality.
  if (equal) return;
  if (const std::optional<ClassNameTest> test = class_name_test(ctx, left, right, scope))
    fact_target_is_class(ctx, test->target, test->class_name, scope);
}

}  // namespace

// Only the first segment is kept, so callers must make sure the path is a single name. An
// expression without a path gives an empty name instead of failing.
OrderedComparison ordered_comparison_of(const AstExpr& name, Operator op, std::string number) {
  const std::vector<std::string> path = var_path(name);
  return OrderedComparison{path.empty() ? std::string() : path.front(), op, std::move(number)};
}

OrderedComparison ordered_comparison_mirrored(const AstExpr& name, Operator op, std::string number) {
  // For `5 < n` the call passes n, < and 5, and the result reads n > 5.
  return ordered_comparison_of(name, mirrored(op), std::move(number));
}

std::optional<std::pair<AstExpr, ValueType>> literal_equality_operands(const AstExpr& a, const AstExpr& b) {
  // The left operand is preferred as subject. If both are variables, the right one becomes the
  // other operand, fails the literal checks and there is no result.
  const AstExpr* subject = a.kind() == AstExpr::Kind::Var   ? &a
                           : b.kind() == AstExpr::Kind::Var ? &b
                                                            : nullptr;
  if (!subject) return std::nullopt;
  const AstExpr& other = subject == &a ? b : a;
  // String literals are tried first and boolean literals after them. Numbers and nil give no pair;
  // nil has its own handling in the callers.
  if (const std::optional<std::string> content = string_literal_content(other)) {
    if (content->empty()) return std::nullopt;
    return std::pair{*subject, ValueType::string_literal(*content)};
  }
  if (other.kind() != AstExpr::Kind::Literal) return std::nullopt;
  if (const std::optional<bool> value = other.node().bool_literal_value())
    return std::pair{*subject, ValueType::boolean_literal(*value)};
  return std::nullopt;
}

// Each mode reads the comparison differently. Branch honours polarity and may look names up in one
// scope while writing to another. Assert and Exit ignore polarity, use the target scope for both,
// and take equality operators only.
void comparison_facts(AnalysisContext& ctx, const AstExpr& left, const AstExpr& right, Operator op, WalkMode mode,
                      bool polarity, ScopeIndex lookup_scope, ScopeIndex target_scope) {
  const bool equality = op == Operator::Equal || op == Operator::NotEqual;
  if (!equality && !is_ordered(op)) return;
  switch (mode) {
    case WalkMode::Branch:
      // An ordered comparison known to be false records nothing in a branch.
      if (is_ordered(op) && !polarity) return;
      if (polarity) defaulted_operand_facts(ctx, left, right, op, lookup_scope, target_scope);
      if (is_ordered(op))
        ordered_facts(ctx, left, right, op, lookup_scope, target_scope);
      else
        branch_equality(ctx, left, right, (op == Operator::Equal) == polarity, lookup_scope, target_scope);
      return;
    case WalkMode::Assert:
      if (equality) assert_equality(ctx, left, right, op, target_scope);
      return;
    case WalkMode::Exit:
      if (equality) exit_equality(ctx, left, right, op, target_scope);
      return;
  }
}

std::vector<AstExpr> flatten_or_chain(const AstExpr& expr) {
  // An explicit stack: chains can be as long as the parser allows.
  std::vector<AstExpr> out;
  std::vector<AstExpr> pending{expr};
  while (!pending.empty()) {
    // Copied, not referenced, because pop_back destroys the element on the next line.
    const AstExpr e = pending.back();
    pending.pop_back();
    if (e.kind() != AstExpr::Kind::Binary || e.node().binary_operator() != Operator::Or) {
      out.push_back(e);
      continue;
    }
    const std::vector<AstExpr> operands = e.node().child_expressions();
    // Operands are pushed in reverse so that the leftmost is popped first and source order is
    // kept. For `(a or b) or c` the stack takes c and `a or b`, then b and a, and the output is a,
    // b, c.
    for (auto it = operands.rbegin(); it != operands.rend(); ++it) pending.push_back(*it);
  }
  return out;
}

// Turns `x == "a" or x == "b"` into the fact that x is one of the listed values. Nothing is
// written until each disjunct has been checked.
void fact_or_chain_union(AnalysisContext& ctx, std::span<const AstExpr> disjuncts, ScopeIndex lookup_scope,
                         ScopeIndex target_scope) {
  if (disjuncts.size() < 2) return;
  std::optional<SymbolIndex> symbol;
  std::vector<ValueType> types;
  for (const AstExpr& d : disjuncts) {
    std::optional<EqualityFact> fact = equality_value_fact(ctx, d, lookup_scope);
    // A single disjunct of another shape or about another symbol ends the attempt, because the
    // chain could then be true whatever value x has.
    if (!fact || (symbol && *symbol != fact->symbol)) return;
    symbol = fact->symbol;
    // A fact without a type stands for a comparison with nil. Repeated values are added once.
    ValueType type = fact->type ? std::move(*fact->type) : ValueType::nil();
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(std::move(type));
  }
  ValueType result = types.size() == 1 ? std::move(types.front()) : ValueType::union_of(std::move(types));
  // Must be read before result is moved into the call below. For `x == "a" or x == nil` the union
  // includes nil, so no non-nil fact is added.
  const bool may_be_nil = result.includes_nil();
  set_narrowed(ctx, target_scope, FactTarget::symbol(*symbol), std::move(result));
  if (!may_be_nil) {
    add_non_nil(ctx, target_scope, FactTarget::symbol(*symbol));
    propagate_alias_facts(ctx, *symbol, target_scope, false);
  }
  // Correlated names are updated even when nil remains possible, whereas aliases are updated only
  // when it is ruled out.
  propagate_correlated_facts(ctx, *symbol, target_scope);
}

}  // namespace orvane::engine::analysis::narrowing
