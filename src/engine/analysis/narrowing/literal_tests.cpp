// Texts of literal operands, comparisons between two literals, and `(x or D) op K`.
#include "engine/analysis/narrowing/condition_shapes.hpp"
#include "engine/analysis/narrowing/literal_texts.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "engine/analysis/number_literal.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;

// Reads literal operands as text and settles comparisons between two literals. compare_literals
// tries both sides as numbers through number_literal_text, then as strings through
// string_literal_content, and answers True, False or Undecided. or_default_comparison_path applies
// this to conditions such as `(x or 0) > 5` and returns the path of x when the default fails the
// test. detail::type_name_text is a looser reading that strips quote characters from both ends
// without pairing them.
std::optional<std::string> detail::type_name_text(const AstExpr& operand) {
  if (operand.kind() != AstExpr::Kind::Literal) return std::nullopt;
  const std::optional<std::string> raw = operand.node().string_literal_text();
  if (!raw) return std::nullopt;
  std::string_view text = *raw;
  while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
  return std::string(text);
}

// A minus sign is put in front of the text of its operand, so `-5` gives "-5" and a doubled sign
// gives "--5". Parentheses are not looked through.
std::optional<std::string> number_literal_text(const AstExpr& operand) {
  if (operand.kind() == AstExpr::Kind::Literal) return operand.node().number_literal_text();
  if (operand.kind() != AstExpr::Kind::Unary || operand.node().unary_operator() != Operator::Sub) return std::nullopt;
  const std::optional<AstExpr> inner = operand.node().first_child_expression();
  if (!inner) return std::nullopt;
  std::optional<std::string> text = platform::grow_stack([&] { return number_literal_text(*inner); });
  if (!text) return std::nullopt;
  return "-" + *text;
}

std::optional<std::string> string_literal_content(const AstExpr& operand) {
  if (operand.kind() != AstExpr::Kind::Literal) return std::nullopt;
  const std::optional<std::string> raw = operand.node().string_literal_text();
  // The length check keeps a lone quote character from passing as both the opening and the closing
  // quote.
  if (!raw || raw->size() < 2) return std::nullopt;
  const char quote = raw->front();
  // Both ends must be the same quote character, so a long-bracket string gives nothing.
  if ((quote != '"' && quote != '\'') || raw->back() != quote) return std::nullopt;
  // Drops one character at each end: the four characters of `"ab"` become the two from position 1.
  return raw->substr(1, raw->size() - 2);
}

namespace {

template <class T>
LiteralComparison ordered(const T& a, const T& b, Operator op) {
  bool result = false;
  switch (op) {
    case Operator::Less: result = a < b; break;
    case Operator::Greater: result = a > b; break;
    case Operator::LessEqual: result = a <= b; break;
    case Operator::GreaterEqual: result = a >= b; break;
    case Operator::Equal: result = a == b; break;
    case Operator::NotEqual: result = a != b; break;
    // An operator that is not a comparison leaves the result open instead of counting as false.
    default: return LiteralComparison::Undecided;
  }
  return result ? LiteralComparison::True : LiteralComparison::False;
}

}  // namespace

LiteralComparison compare_literals(const AstExpr& a, const AstExpr& b, Operator op) {
  const std::optional<std::string> number_a = number_literal_text(a);
  const std::optional<std::string> number_b = number_literal_text(b);
  if (number_a && number_b) {
    // Only what the number parser reads is decided; `--1` and the like stay open.
    const std::optional<double> x = parse_lua_number_literal(*number_a);
    const std::optional<double> y = parse_lua_number_literal(*number_b);
    if (!x || !y) return LiteralComparison::Undecided;
    return ordered(*x, *y, op);
  }
  const std::optional<std::string> text_a = string_literal_content(a);
  const std::optional<std::string> text_b = string_literal_content(b);
  // Strings are settled for equality and inequality only; their order stays Undecided, as does a
  // number against a string.
  if (text_a && text_b && (op == Operator::Equal || op == Operator::NotEqual)) return ordered(*text_a, *text_b, op);
  return LiteralComparison::Undecided;
}

// In `(x or 0) > 5` the default gives 0 > 5, which is False, so a true condition means x supplied
// the value and {x} is returned. In `(x or 10) > 5` the default passes by itself and nothing is
// known about x.
std::optional<std::vector<std::string>> or_default_comparison_path(const AstExpr& group, const AstExpr& other,
                                                                  Operator op, bool group_is_left) {
  if (group.kind() != AstExpr::Kind::Grouped) return std::nullopt;
  const std::optional<AstExpr> inner = detail::grouped_inner(group);
  if (!inner) return std::nullopt;
  const auto operands = detail::comparison_operands(*inner, Operator::Or);
  if (!operands) return std::nullopt;
  const AstExpr& tested = operands->first;
  // The tested operand must be a chain from a name with constant keys; a computed key such as
  // `a[i]` has no fixed path.
  if (tested.kind() != AstExpr::Kind::Var || !detail::chain_starts_at_name(tested.node()) ||
      tested.node().has_non_constant_bracket_key())
    return std::nullopt;
  std::vector<std::string> path = tested.node().display_path();
  if (path.empty()) return std::nullopt;
  const AstExpr& fallback = operands->second;
  // The operands keep their written sides because the order matters for `<` and its like: `5 < (x
  // or 0)` is tested as 5 < 0.
  const LiteralComparison outcome =
      group_is_left ? compare_literals(fallback, other, op) : compare_literals(other, fallback, op);
  // When the default alone fails the comparison, the condition holds only through x.
  if (outcome != LiteralComparison::False) return std::nullopt;
  return path;
}

}  // namespace orvane::engine::analysis::narrowing
