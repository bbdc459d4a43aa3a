// Tests of the game's project identifier against the WOW_PROJECT_* constants.
#include "engine/annotations/flavor_test.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/deep_call.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Operator;

namespace {

constexpr std::string_view kProjectId = "WOW_PROJECT_ID";
constexpr std::string_view kConstantPrefix = "WOW_PROJECT_";

// The bits 1, 2, 4 and 8 add up to 15, the mask used for negation below. Four constants share bit
// 2, so a test against one of them selects the same set as a test against another, and `~=` with
// one excludes all four.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 7> kConstants = {{
    {"WOW_PROJECT_MAINLINE", 1},
    {"WOW_PROJECT_CLASSIC", 4},
    {"WOW_PROJECT_BURNING_CRUSADE_CLASSIC", 2},
    {"WOW_PROJECT_WRATH_CLASSIC", 2},
    {"WOW_PROJECT_CATACLYSM_CLASSIC", 2},
    {"WOW_PROJECT_MISTS_CLASSIC", 2},
    {"WOW_PROJECT_CAMELOT", 8},
}};

// The name of a plain name expression (one static segment).
std::optional<std::string> plain_name(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var) return std::nullopt;
  std::vector<std::string> path = expr.node().static_path();
  // A dotted path such as `a.b` has two segments and is refused, even if its last segment is a
  // constant's name.
  if (path.size() != 1) return std::nullopt;
  return std::move(path[0]);
}

std::optional<core::FlavorSet> comparison(const AstExpr& left, const AstExpr& right, bool equal) {
  std::optional<std::string> constant;
  // The identifier may stand on either side. An operand that is no plain name gives an empty
  // optional, which compares unequal here, so it needs no check of its own.
  if (plain_name(left) == kProjectId) {
    constant = flavor_constant_name(right);
  } else if (plain_name(right) == kProjectId) {
    constant = flavor_constant_name(left);
  }
  if (!constant) return std::nullopt;
  for (const auto& [name, bits] : kConstants) {
    if (name != *constant) continue;
    const core::FlavorSet set(bits);
    // Flipping the four low bits gives the complement: `~=` with WOW_PROJECT_CLASSIC turns 4 into
    // 11.
    return equal ? set : core::FlavorSet(static_cast<std::uint8_t>(bits ^ 15));
  }
  // A name can carry the prefix and still be absent from the table; the comparison is then no
  // flavor test.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> flavor_constant_name(const AstExpr& expr) {
  auto name = plain_name(expr);
  // The identifier itself begins with the prefix, so it has to be excluded by name.
  if (!name || !name->starts_with(kConstantPrefix) || *name == kProjectId) return std::nullopt;
  return name;
}

// Recurses through groups, `not`, `or` and `and` down to single comparisons. One operand that is
// no flavor test makes the whole expression none, so a partial set is never returned.
std::optional<core::FlavorSet> flavor_test_set(const AstExpr& expr) {
  const syntax::SyntaxNode n = expr.node();
  switch (expr.kind()) {
    case AstExpr::Kind::Grouped: {
      auto inner = n.first_child_expression();
      if (!inner) return std::nullopt;
      return detail::deep_call([&] { return flavor_test_set(*inner); });
    }
    case AstExpr::Kind::Unary: {
      if (n.unary_operator() != Operator::Not) return std::nullopt;
      auto operand = n.first_child_expression();
      if (!operand) return std::nullopt;
      auto set = detail::deep_call([&] { return flavor_test_set(*operand); });
      if (!set) return std::nullopt;
      // The complement can be empty: when the operand covers all four flavors, 15 becomes 0, and
      // that is still returned as a recognised set.
      return core::FlavorSet(static_cast<std::uint8_t>(set->bits() ^ 15));
    }
    case AstExpr::Kind::Binary: {
      std::vector<AstExpr> operands = n.child_expressions();
      if (operands.size() != 2) return std::nullopt;
      const auto op = n.binary_operator();
      if (op == Operator::Equal || op == Operator::NotEqual) {
        return comparison(operands[0], operands[1], op == Operator::Equal);
      }
      if (op != Operator::Or && op != Operator::And) return std::nullopt;
      // The right operand first: chains lean left, so a chain with a last operand that is
      // no flavor test is rejected without walking down it (callers ask at every level).
      auto right = detail::deep_call([&] { return flavor_test_set(operands[1]); });
      if (!right) return std::nullopt;
      auto left = detail::deep_call([&] { return flavor_test_set(operands[0]); });
      if (!left) return std::nullopt;
      if (op == Operator::Or) return *left | *right;
      const core::FlavorSet both = *left & *right;
      // Operands with no flavor in common, such as 1 and 4, give none and not an empty set, so an
      // enclosing `not` gives none as well.
      if (both.empty()) return std::nullopt;
      return both;
    }
    default: return std::nullopt;
  }
}

}  // namespace orvane::engine::annotations
