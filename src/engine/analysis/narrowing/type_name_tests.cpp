// Recognisers of comparisons with type names and literals: `type(x) == "table"`,
// type-of aliases, `x == "a"`, class-name tests and string comparisons.
#include <algorithm>
#include <array>

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/condition_shapes.hpp"
#include "engine/analysis/narrowing/literal_texts.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using core::ValueType;
using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxNode;

namespace {

// This list is wider than what lua_type_name_to_type maps: "nil", "thread" and "userdata" count as
// type names here but have no ValueType there.
constexpr std::array<std::string_view, 8> kTypeNames{"nil",   "boolean",  "number", "string",
                                                     "table", "function", "thread", "userdata"};

// The match is exact, so "Table" or "int" is not a type name.
bool is_type_name(std::string_view text) {
  return std::find(kTypeNames.begin(), kTypeNames.end(), text) != kTypeNames.end();
}

// An operand without a literal text counts as no match, so callers can pass either side of a
// comparison unchecked.
bool literal_spells_type_name(const AstExpr& operand) {
  const std::optional<std::string> text = detail::type_name_text(operand);
  return text && is_type_name(*text);
}

// The call and the literal of `type(...) == '<name>'`, in either order.
std::optional<SyntaxNode> type_test_call(const AstExpr& a, const AstExpr& b) {
  // The callee is not looked at yet: `foo(x) == "table"` passes here as well and is dropped later
  // by type_call_argument.
  if (a.kind() == AstExpr::Kind::Call && literal_spells_type_name(b)) return a.node();
  if (b.kind() == AstExpr::Kind::Call && literal_spells_type_name(a)) return b.node();
  return std::nullopt;
}

// The single argument of `type(arg)`.
std::optional<AstExpr> type_call_argument(const SyntaxNode& call) {
  const std::optional<SyntaxNode> target = call.call_target();
  if (!target) return std::nullopt;
  const std::vector<std::string> callee = target->static_path();
  // A one-segment path is required, so `lib.type(x)` is not taken for the global function.
  if (callee.size() != 1 || callee.front() != "type") return std::nullopt;
  // `x:type(y)` has a receiver, not the global `type`.
  if (call.kind() == syntax::SyntaxKind::MethodCall) return std::nullopt;
  const std::optional<SyntaxNode> arguments = call.call_arguments();
  if (!arguments) return std::nullopt;
  const std::vector<AstExpr> expressions = arguments->child_expressions();
  // `type()` and `type(a, b)` both end here; a result stands for exactly one tested value.
  if (expressions.size() != 1) return std::nullopt;
  return expressions.front();
}

}  // namespace

// An empty result means that the name gives no type to narrow to, not that the name is invalid.
// Callers must handle it even after a type test was recognised.
std::optional<ValueType> lua_type_name_to_type(std::string_view name) {
  if (name == "boolean") return ValueType::boolean();
  if (name == "number") return ValueType::number();
  if (name == "string") return ValueType::string();
  if (name == "table") return ValueType::table();
  if (name == "function") return ValueType::function();
  return std::nullopt;
}

// The callee check is part of type_call_argument, so any call may be passed in. An argument such
// as `x.y` has no plain-name symbol; type_call_tested_path covers that form.
std::optional<SymbolIndex> type_call_argument_symbol(const AnalysisData& data, const SyntaxNode& call,
                                                     ScopeIndex scope) {
  const std::optional<AstExpr> argument = type_call_argument(call);
  if (!argument) return std::nullopt;
  return detail::resolved_plain_name(data, *argument, scope);
}

std::optional<SymbolIndex> type_call_tested_symbol(const AnalysisData& data, const AstExpr& a, const AstExpr& b,
                                                   ScopeIndex scope) {
  const std::optional<SyntaxNode> call = type_test_call(a, b);
  if (!call) return std::nullopt;
  return type_call_argument_symbol(data, *call, scope);
}

// The field-path counterpart of type_call_tested_symbol. `type(x.y.z) == "table"` gives the symbol
// of `x` with the path {"y", "z"}; the type name itself is not returned.
std::optional<std::pair<SymbolIndex, std::vector<std::string>>> type_call_tested_path(const AnalysisData& data,
                                                                                      const AstExpr& a,
                                                                                      const AstExpr& b,
                                                                                      ScopeIndex scope) {
  const std::optional<SyntaxNode> call = type_test_call(a, b);
  if (!call) return std::nullopt;
  const std::optional<AstExpr> argument = type_call_argument(*call);
  if (!argument || argument->kind() != AstExpr::Kind::Var) return std::nullopt;
  const SyntaxNode var = argument->node();
  // `x.y[k]` is not the field `x.y`.
  if (!detail::chain_starts_at_name(var) || var.has_non_string_bracket_key()) return std::nullopt;
  std::vector<std::string> path = var.static_path();
  // A single segment is a plain name, which type_call_tested_symbol handles. The check also
  // ensures that the path left after the root is removed has at least one field.
  if (path.size() < 2) return std::nullopt;
  // The root has to be looked up before the erase below drops it from the path.
  const std::optional<SymbolIndex> base = lookup_name(data, SymbolNameRef::name(path.front()), scope);
  if (!base) return std::nullopt;
  path.erase(path.begin());
  return std::pair{*base, std::move(path)};
}

// Handles `t == "table"` after something like `local t = type(x)`. The result is the symbol whose
// type was taken, `x`, and not the compared variable `t`.
std::optional<SymbolIndex> type_alias_tested_symbol(const AnalysisContext& ctx, const AstExpr& a, const AstExpr& b,
                                                    ScopeIndex scope) {
  const AstExpr* var = nullptr;
  // Both conditions matter: a variable compared with a string that is no type name says nothing
  // about the aliased value, so `t == "foo"` leaves var null.
  if (a.kind() == AstExpr::Kind::Var && literal_spells_type_name(b)) var = &a;
  else if (b.kind() == AstExpr::Kind::Var && literal_spells_type_name(a)) var = &b;
  if (!var) return std::nullopt;
  const std::optional<SymbolIndex> alias = detail::resolved_plain_name(ctx, *var, scope);
  if (!alias) return std::nullopt;
  const auto& aliases = ctx.ir_state.type_of_aliases;
  const auto it = aliases.find(*alias);
  if (it == aliases.end()) return std::nullopt;
  return it->second;
}

// Turns an `==` into a symbol and the type it has when the comparison holds; an empty type in the
// fact stands for nil. The forms are tried in order: nil, type test, then plain literal, because
// an alias test such as `t == "table"` would otherwise be read as a string comparison on `t`.
std::optional<EqualityFact> equality_value_fact(const AnalysisContext& ctx, const AstExpr& comparison,
                                                ScopeIndex scope) {
  if (comparison.kind() == AstExpr::Kind::Grouped) {
    const std::optional<AstExpr> inner = detail::grouped_inner(comparison);
    if (!inner) return std::nullopt;
    // Each pair of parentheses costs one level of recursion, so deep nesting goes through
    // grow_stack.
    return platform::grow_stack([&] { return equality_value_fact(ctx, *inner, scope); });
  }
  if (comparison.kind() != AstExpr::Kind::Binary) return std::nullopt;
  const std::optional<Operator> op = comparison.node().binary_operator();
  // An empty operator differs from both values, so an unrecognised operator leaves here too.
  if (op != Operator::Equal && op != Operator::NotEqual) return std::nullopt;
  const std::vector<AstExpr> operands = comparison.node().child_expressions();
  if (operands.size() != 2) return std::nullopt;
  const AstExpr& first = operands[0];
  const AstExpr& second = operands[1];

  if (const std::optional<AstExpr> tested = detail::nil_compared_operand(first, second)) {
    if (const std::optional<SymbolIndex> symbol = detail::resolved_plain_name(ctx, *tested, scope)) {
      if (op == Operator::NotEqual) return std::nullopt;
      return EqualityFact{*symbol, std::nullopt};
    }
  }
  // Past this line the operator is `==`, so the facts below hold where the comparison is true.
  if (op == Operator::NotEqual) return std::nullopt;

  std::optional<SymbolIndex> tested = type_call_tested_symbol(ctx, first, second, scope);
  if (!tested) tested = type_alias_tested_symbol(ctx, first, second, scope);
  if (tested) {
    const std::optional<std::string> name = literal_type_name(first, second);
    // A type name without a ValueType does not end the search. For an alias `t`, `t == "thread"`
    // goes on to the literal step and yields the string literal "thread" for `t` itself.
    if (const std::optional<ValueType> type = name ? lua_type_name_to_type(*name) : std::nullopt)
      return EqualityFact{*tested, *type};
  }

  // If both sides are variables the first is taken, and the second is then examined as the value.
  const AstExpr* var = first.kind() == AstExpr::Kind::Var    ? &first
                       : second.kind() == AstExpr::Kind::Var ? &second
                                                             : nullptr;
  if (!var) return std::nullopt;
  const AstExpr& value = var == &first ? second : first;
  std::optional<ValueType> type;
  // Strings and booleans keep their exact value, while a number is widened: `x == "a"` gives the
  // literal "a", `x == true` the literal true, and `x == 5` just number. Empty text is not turned
  // into a string literal.
  if (std::optional<std::string> text = string_literal_content(value); text && !text->empty())
    type = ValueType::string_literal(std::move(*text));
  else if (const std::optional<bool> flag =
               value.kind() == AstExpr::Kind::Literal ? value.node().bool_literal_value() : std::nullopt)
    type = ValueType::boolean_literal(*flag);
  else if (number_literal_text(value))
    type = ValueType::number();
  if (!type) return std::nullopt;
  const std::optional<SymbolIndex> symbol = detail::resolved_plain_name(ctx, *var, scope);
  if (!symbol) return std::nullopt;
  return EqualityFact{*symbol, std::move(*type)};
}

// Matches a call compared with a non-empty string, in either order, if the callee is flagged
// returns_class_name. That flag must be set before this runs, or the test goes unnoticed. The
// result pairs the call's first argument with the class name.
std::optional<ClassNameTest> class_name_test(AnalysisContext& ctx, const AstExpr& a, const AstExpr& b,
                                             ScopeIndex scope) {
  const AstExpr* call = a.kind() == AstExpr::Kind::Call    ? &a
                        : b.kind() == AstExpr::Kind::Call ? &b
                                                          : nullptr;
  if (!call) return std::nullopt;
  std::optional<std::string> class_name = string_literal_content(call == &a ? b : a);
  if (!class_name || class_name->empty()) return std::nullopt;
  const std::optional<FunctionIndex> callee = narrowing_call_target(ctx, call->node(), scope);
  if (!callee || !ctx.function(*callee).returns_class_name) return std::nullopt;
  std::optional<FactTarget> target = first_argument_target(ctx, scope, call->node());
  if (!target) return std::nullopt;
  return ClassNameTest{std::move(*target), std::move(*class_name)};
}

// Takes string texts in general, not just type names. The name is resolved in lookup_scope, but
// the test is stored for record_scope, so the two must not be swapped.
void record_string_equality(AnalysisContext& ctx, const AstExpr& a, const AstExpr& b, ScopeIndex lookup_scope,
                            ScopeIndex record_scope) {
  const AstExpr* var = nullptr;
  std::optional<std::string> text;
  // The assignment inside the condition ties text to var: var is set only when text has a value,
  // which the move at the end relies on. The second branch overwrites a failed first attempt.
  if (a.kind() == AstExpr::Kind::Var && (text = detail::type_name_text(b))) var = &a;
  else if (b.kind() == AstExpr::Kind::Var && (text = detail::type_name_text(a))) var = &b;
  if (!var) return;
  const std::optional<SymbolIndex> symbol = detail::resolved_plain_name(ctx, *var, lookup_scope);
  if (!symbol) return;
  // Tests are appended without a duplicate check, so the same comparison recorded twice gives two
  // entries.
  ctx.narrowing_state.string_equality_tests.push_back(StringEqualityTest{std::move(*text), *symbol, record_scope});
}

}  // namespace orvane::engine::analysis::narrowing
