// Whether a flavor test is always true or always false in the flavors in force at its position.
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::Operator;

namespace {

// Decides a condition from the flavors in force where it stands, without running it.
// static_flavor_truth looks through parentheses and negation, gets a flavor set from a comparison,
// a guard call or a flag path, and hands it to compare, which weighs it against the flavors at the
// test's position. A plain name bound to a function is settled as true before any flag is looked
// up. Whatever cannot be decided is Unknown.
constexpr std::uint32_t kFunctionSteps = 10;

FlavorTruth compare(const AnalysisData& data, std::optional<core::FlavorSet> test, ScopeIndex scope,
                    const syntax::SyntaxNode& node) {
  if (!test) return FlavorTruth::Unknown;
  // Only retail and forever are told apart statically; the classic flavors share their API.
  const core::FlavorSet mask = core::FlavorSet::retail() | core::FlavorSet::forever();
  const core::FlavorSet in_force = flavors_in_force(data, scope, test_position(node)) & mask;
  // With no flavor left after masking, the equality below would compare two empty sets and wrongly
  // answer True.
  if (in_force.empty()) return FlavorTruth::Unknown;
  const core::FlavorSet common = *test & in_force;
  // With only retail in force, a retail test is True and a forever test False; with both in force,
  // either test alone is Unknown.
  if (common == in_force) return FlavorTruth::True;
  if (common.empty()) return FlavorTruth::False;
  return FlavorTruth::Unknown;
}

// A plain name bound to a function value is always true.
bool names_function(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  const Symbol& sym = data.symbol(symbol);
  const std::uint64_t version = visible_version(data, symbol, scope);
  if (version >= sym.versions.size()) return false;
  const SymbolVersion& v = sym.versions[version];
  // A local is followed through its source expression, for a limited number of steps, while a
  // global is judged by its resolved type, which must name a particular function.
  if (!symbol.is_global())
    return v.source && function_of_expr(data, *v.source, kFunctionSteps).has_value();
  return v.resolved && v.resolved->kind() == core::TypeKind::Function && v.resolved->function_index().has_value();
}

}  // namespace

FlavorTruth static_flavor_truth(AnalysisContext& ctx, const AstExpr& expr, ScopeIndex scope) {
  const syntax::SyntaxNode node = expr.node();
  switch (expr.kind()) {
    case AstExpr::Kind::Unary: {
      if (node.unary_operator() != Operator::Not) return FlavorTruth::Unknown;
      const std::optional<AstExpr> operand = node.first_child_expression();
      if (!operand) return FlavorTruth::Unknown;
      const FlavorTruth inner = platform::grow_stack([&] { return static_flavor_truth(ctx, *operand, scope); });
      // Negation swaps the two certain answers; Unknown stays Unknown.
      if (inner == FlavorTruth::True) return FlavorTruth::False;
      if (inner == FlavorTruth::False) return FlavorTruth::True;
      return FlavorTruth::Unknown;
    }
    case AstExpr::Kind::Grouped: {
      const std::optional<AstExpr> inner = node.first_child_expression();
      if (!inner) return FlavorTruth::Unknown;
      return platform::grow_stack([&] { return static_flavor_truth(ctx, *inner, scope); });
    }
    case AstExpr::Kind::Binary: return compare(ctx, flavor_test_set(expr), scope, node);
    case AstExpr::Kind::Call: return compare(ctx, callee_flavor_guard(ctx, node, scope), scope, node);
    case AstExpr::Kind::Var: {
      if (node.kind() == syntax::SyntaxKind::NameRef) {
        const std::vector<std::string> path = node.static_path();
        if (path.size() == 1) {
          const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(path[0]), scope);
          // A single name that resolves to no symbol ends here, before the flag lookup.
          if (!symbol) return FlavorTruth::Unknown;
          if (names_function(ctx, *symbol, scope)) return FlavorTruth::True;
        }
      }
      return compare(ctx, path_flavor_flag(ctx, node, scope), scope, node);
    }
    default: return FlavorTruth::Unknown;
  }
}

}  // namespace orvane::engine::analysis::narrowing
