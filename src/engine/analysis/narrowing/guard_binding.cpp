// Guard facts carried from the functions a call reaches onto the call's arguments.
#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Turns what a function proves about its own parameters into facts about the expressions a call
// passes for them. guard_facts_of_call gets the reachable functions from guard_call_targets,
// guard_facts_of_target picks the true or false list by polarity, and bind_guard_fact puts the
// receiver or argument in the parameter's place, dropping a fact whose subject has no path. With
// several targets, a fact survives if each of them gives it. unwrap_guard_call prepares the input:
// it strips parentheses and `not` from a condition and returns the call with the polarity to ask
// for.
struct CallContext {
  bool method = false;
  std::optional<std::string> receiver_param;
  std::optional<SyntaxNode> receiver;
  std::vector<AstExpr> arguments;
};

std::optional<SyntaxNode> first_child_node(const SyntaxNode& node) {
  for (syntax::SyntaxElement e : node.children())
    if (e.is_node()) return e.as_node();
  return std::nullopt;
}

std::optional<BoundGuardFact> bind_guard_fact(const AnalysisData& data, FunctionIndex function,
                                              const CallContext& call, const GuardFact& fact) {
  std::optional<SyntaxNode> subject;
  if (call.receiver_param && *call.receiver_param == fact.param) {
    subject = call.receiver;
  } else {
    // The index is used directly on the written arguments, which do not include the receiver, so
    // the lookup has to know whether this is a method call.
    const std::optional<std::uint64_t> index = param_index_by_name(data, function, fact.param, call.method);
    // A call may pass fewer arguments than the function names; a fact about a missing one is
    // dropped.
    if (!index || *index >= call.arguments.size()) return std::nullopt;
    subject = call.arguments[*index].node();
  }
  if (!subject) return std::nullopt;
  std::optional<std::vector<std::string>> path = guard_subject_path(*subject);
  if (!path) return std::nullopt;
  // The chain goes behind the argument's own path: a subject path {a, b} with the chain {c} gives
  // {a, b, c}.
  path->insert(path->end(), fact.chain.begin(), fact.chain.end());
  return BoundGuardFact{std::move(*path), fact.kind};
}

// Same path name by name, same kind and, for the type tests, the same type name.
bool holds_equal(const std::vector<BoundGuardFact>& facts, const BoundGuardFact& fact) {
  for (const BoundGuardFact& other : facts)
    if (other == fact) return true;
  return false;
}

}  // namespace

// Each `not` flips the polarity on the way down: `not (not f(x))` asked for true becomes false,
// then true again at the call. Another unary operator or any other kind of expression gives
// nothing.
std::optional<std::pair<SyntaxNode, bool>> unwrap_guard_call(const AstExpr& expr, bool polarity) {
  switch (expr.kind()) {
    case AstExpr::Kind::Unary: {
      if (expr.node().unary_operator() != syntax::Operator::Not) return std::nullopt;
      const std::optional<AstExpr> operand = expr.node().first_child_expression();
      if (!operand) return std::nullopt;
      return platform::grow_stack([&] { return unwrap_guard_call(*operand, !polarity); });
    }
    case AstExpr::Kind::Grouped: {
      const std::optional<AstExpr> inner = expr.node().first_child_expression();
      if (!inner) return std::nullopt;
      return platform::grow_stack([&] { return unwrap_guard_call(*inner, polarity); });
    }
    case AstExpr::Kind::Call: return std::pair{expr.node(), polarity};
    default: return std::nullopt;
  }
}

std::vector<BoundGuardFact> guard_facts_of_target(AnalysisContext& ctx, FunctionIndex function,
                                                  const SyntaxNode& call, bool polarity) {
  const Function& record = ctx.function(function);
  if (!record.inferred_guard) return {};
  CallContext context;
  context.method = call.kind() == SyntaxKind::MethodCall;
  // A function without parameters has no name for the receiver to stand for, and front() needs a
  // non-empty list.
  if (context.method && !record.args.empty()) {
    if (const std::string* name = ctx.symbol(record.args.front()).name.text()) context.receiver_param = *name;
    context.receiver = first_child_node(call);
  }
  if (std::optional<SyntaxNode> arguments = call.call_arguments()) context.arguments = arguments->child_expressions();
  const std::vector<GuardFact>& facts = polarity ? record.inferred_guard->when_true : record.inferred_guard->when_false;
  std::vector<BoundGuardFact> out;
  for (const GuardFact& fact : facts)
    if (std::optional<BoundGuardFact> bound = bind_guard_fact(ctx, function, context, fact))
      out.push_back(std::move(*bound));
  return out;
}

std::vector<BoundGuardFact> guard_facts_of_call(AnalysisContext& ctx, const SyntaxNode& call, ScopeIndex scope,
                                                bool polarity) {
  const std::vector<FunctionIndex> targets = guard_call_targets(ctx, call, scope);
  if (targets.empty()) return {};
  std::vector<BoundGuardFact> facts = guard_facts_of_target(ctx, targets.front(), call, polarity);
  // Intersects the lists: {A, B} from the first target and {B, C} from the second leave {B}. A
  // target without an inferred guard gives an empty list and so clears the result, after which the
  // loop can stop.
  for (std::size_t i = 1; i < targets.size() && !facts.empty(); ++i) {
    const std::vector<BoundGuardFact> other = guard_facts_of_target(ctx, targets[i], call, polarity);
    std::erase_if(facts, [&](const BoundGuardFact& fact) { return !holds_equal(other, fact); });
  }
  return facts;
}

}  // namespace orvane::engine::analysis::narrowing
