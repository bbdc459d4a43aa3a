// Guard facts a function's body proves about its parameters.
#include "engine/annotations/function_guard.hpp"

#include <algorithm>
#include <array>

#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/node_reads.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

constexpr std::array<std::string_view, 8> kLuaTypeNames = {"nil",   "boolean",  "number", "string",
                                                           "table", "function", "thread", "userdata"};

// `type(x)` as a function call of the plain name `type` with one argument: the argument.
std::optional<AstExpr> type_call_argument(const AstExpr& operand) {
  if (operand.kind() != AstExpr::Kind::Call || operand.node().kind() != SyntaxKind::FunctionCall) return std::nullopt;
  auto callee = operand.node().call_target();
  if (!callee) return std::nullopt;
  if (sole_path_segment(*callee) != "type") return std::nullopt;
  auto args = operand.node().call_arguments();
  if (!args) return std::nullopt;
  if (child_expression_count(*args, 2) != 1) return std::nullopt;
  return args->first_child_expression();
}

// The segments of `guard_subject_path` as views into the text; false where it gives none.
bool guard_subject_views(const SyntaxNode& node, std::vector<std::string_view>& out) {
  if (node.kind() == SyntaxKind::NameRef) {
    auto name = node.child_token_of_kind(SyntaxKind::Name);
    if (!name) return false;
    out.push_back(name->text());
    return true;
  }
  if (node.kind() != SyntaxKind::DotAccess) return false;
  std::optional<SyntaxNode> base;
  for (syntax::SyntaxElement e : node.children()) {
    if (e.is_node()) {
      base = e.as_node();
      break;
    }
  }
  auto field = node.child_token_of_kind(SyntaxKind::Name);
  if (!base || !field) return false;
  if (!detail::deep_call([&] { return guard_subject_views(*base, out); })) return false;
  out.push_back(field->text());
  return true;
}

// `push_guard_fact` over any list of parameter names that compares with a view.
template <class Param>
void push_fact(const SyntaxNode& subject, core::GuardCondition kind, std::span<const Param> params,
               std::vector<core::GuardFact>& out) {
  // Most subjects name no parameter; they are turned away before any string is made. One list
  // per thread, as nothing below comes back here.
  thread_local std::vector<std::string_view> path;
  path.clear();
  if (!guard_subject_views(subject, path)) return;
  if (std::count(params.begin(), params.end(), path.front()) != 1) return;
  core::GuardFact fact;
  fact.param = path.front();
  // A fact about the parameter itself has no chain: its box stays unmade.
  if (path.size() > 1) fact.chain.assign(path.begin() + 1, path.end());
  fact.kind = std::move(kind);
  out.push_back(std::move(fact));
}

// Where the facts of each polarity go: `when_true` those that hold when the expression is truthy,
// `when_false` when it is falsy; a null list is not asked for. One walk serves both, each list
// getting the facts in the order a walk for its polarity alone would give them.
struct GuardLists {
  std::vector<core::GuardFact>* when_true = nullptr;
  std::vector<core::GuardFact>* when_false = nullptr;
  GuardLists swapped() const { return {when_false, when_true}; }
  GuardLists only_true() const { return {when_true, nullptr}; }
  GuardLists only_false() const { return {nullptr, when_false}; }
};

// The fact about `subject` into each list asked for, each with its own kind; the path is read
// once, the falsy fact being a copy of the truthy one with its kind replaced.
template <class Param, class TrueKind, class FalseKind>
void push_facts(const SyntaxNode& subject, std::span<const Param> params, GuardLists lists, const TrueKind& true_kind,
                const FalseKind& false_kind) {
  if (lists.when_true) {
    const std::size_t before = lists.when_true->size();
    push_fact(subject, true_kind(), params, *lists.when_true);
    if (lists.when_false && lists.when_true->size() != before) {
      core::GuardFact fact = lists.when_true->back();
      fact.kind = false_kind();
      lists.when_false->push_back(std::move(fact));
    }
  } else if (lists.when_false) {
    push_fact(subject, false_kind(), params, *lists.when_false);
  }
}

template <class Param>
void equality_facts(const AstExpr& left, const AstExpr& right, bool equal, std::span<const Param> params,
                    GuardLists lists) {
  std::optional<SyntaxNode> subject;
  std::optional<core::GuardCondition> kind;
  if (right.node().is_nil_literal()) {
    subject = left.node();
    kind = core::GuardCondition::nil();
  } else if (left.node().is_nil_literal()) {
    subject = right.node();
    kind = core::GuardCondition::nil();
  } else {
    auto name = literal_type_name(left, right);
    if (!name) return;
    const AstExpr* call = left.kind() == AstExpr::Kind::Call    ? &left
                          : right.kind() == AstExpr::Kind::Call ? &right
                                                                : nullptr;
    if (!call) return;
    auto argument = type_call_argument(*call);
    if (!argument) return;
    subject = argument->node();
    kind = core::GuardCondition::type_is(std::move(*name));
  }
  // `==` holds its kind when truthy and the negation when falsy; `~=` the other way round.
  if (!equal) lists = lists.swapped();
  push_facts(*subject, params, lists, [&] { return *kind; }, [&] { return kind->negated(); });
}

template <class Param>
void collect(const AstExpr& expr, std::span<const Param> params, GuardLists lists) {
  if (!lists.when_true && !lists.when_false) return;
  const SyntaxNode n = expr.node();
  switch (expr.kind()) {
    case AstExpr::Kind::Unary: {
      if (n.unary_operator() != Operator::Not) return;
      if (auto operand = n.first_child_expression()) {
        detail::deep_call([&] { collect(*operand, params, lists.swapped()); });
      }
      return;
    }
    case AstExpr::Kind::Binary: {
      // Only these operators prove anything: the others are turned away before the operands are read.
      const auto op = n.binary_operator();
      if (op != Operator::Or && op != Operator::And && op != Operator::Equal && op != Operator::NotEqual) return;
      std::optional<AstExpr> operands[2];
      if (first_child_expressions(n, operands) != 2) return;
      const AstExpr left = *operands[0];
      const AstExpr right = *operands[1];
      if (op == Operator::Or || op == Operator::And) {
        // Both sides count for the polarity the operator passes on (truthy for `and`, falsy for
        // `or`); for the other, only a side next to the operator's identity (false for `or`,
        // true for `and`).
        const bool is_and = op == Operator::And;
        const GuardLists both_sides = is_and ? lists.only_true() : lists.only_false();
        const GuardLists one_side = is_and ? lists.only_false() : lists.only_true();
        const std::uint8_t identity = is_and ? 1 : 0;
        GuardLists left_lists = both_sides;
        GuardLists right_lists = both_sides;
        if (one_side.when_true || one_side.when_false) {
          if (constant_truthiness(right) == identity) {
            left_lists = lists;
          } else if (constant_truthiness(left) == identity) {
            right_lists = lists;
          }
        }
        detail::deep_call([&] {
          collect(left, params, left_lists);
          collect(right, params, right_lists);
        });
      } else {
        equality_facts(left, right, op == Operator::Equal, params, lists);
      }
      return;
    }
    case AstExpr::Kind::Grouped:
      if (auto inner = n.first_child_expression()) detail::deep_call([&] { collect(*inner, params, lists); });
      return;
    case AstExpr::Kind::Var:
      push_facts(n, params, lists, [] { return core::GuardCondition::truthy(); },
                 [] { return core::GuardCondition::falsy(); });
      return;
    default: return;
  }
}

}  // namespace

std::optional<std::string> literal_type_name(const AstExpr& first, const AstExpr& second) {
  const AstExpr* literal = second.kind() == AstExpr::Kind::Literal  ? &second
                           : first.kind() == AstExpr::Kind::Literal ? &first
                                                                    : nullptr;
  if (!literal) return std::nullopt;
  auto raw = literal->node().string_literal_text();
  if (!raw) return std::nullopt;
  const std::string_view text = trim_quotes(*raw);
  if (std::find(kLuaTypeNames.begin(), kLuaTypeNames.end(), text) == kLuaTypeNames.end()) return std::nullopt;
  return std::string(text);
}

std::uint8_t constant_truthiness(const AstExpr& expr) {
  const SyntaxNode n = expr.node();
  switch (expr.kind()) {
    case AstExpr::Kind::Grouped: {
      auto inner = n.first_child_expression();
      if (!inner) return 2;
      return detail::deep_call([&] { return constant_truthiness(*inner); });
    }
    case AstExpr::Kind::Literal:
      if (n.is_nil_literal() || n.bool_literal_value() == false) return 0;
      return 1;
    case AstExpr::Kind::FunctionDefinition:
    case AstExpr::Kind::TableConstructor: return 1;
    default: return 2;
  }
}

std::optional<std::vector<std::string>> guard_subject_path(const SyntaxNode& node) {
  std::vector<std::string_view> views;
  if (!guard_subject_views(node, views)) return std::nullopt;
  return std::vector<std::string>(views.begin(), views.end());
}

void push_guard_fact(const SyntaxNode& subject, core::GuardCondition kind, std::span<const std::string> params,
                     std::vector<core::GuardFact>& out) {
  push_fact(subject, std::move(kind), params, out);
}

void collect_guard_facts(const AstExpr& expr, bool polarity, std::span<const std::string> params,
                         std::vector<core::GuardFact>& out) {
  collect(expr, params, polarity ? GuardLists{&out, nullptr} : GuardLists{nullptr, &out});
}

std::optional<core::InferredGuard> infer_function_guard(const SyntaxNode& definition, bool method) {
  return infer_function_guard(definition.block(), definition.parameter_list(), method);
}

std::optional<core::InferredGuard> infer_function_guard(const std::optional<SyntaxNode>& body,
                                                        const std::optional<SyntaxNode>& parameter_list,
                                                        bool method) {
  if (!body) return std::nullopt;
  std::optional<SyntaxNode> only;
  for (syntax::SyntaxElement e : body->children()) {
    if (!e.is_node() || !syntax::Statement::cast(e.as_node())) continue;
    if (only) return std::nullopt;
    only = e.as_node();
  }
  if (!only || only->kind() != SyntaxKind::ReturnStatement) return std::nullopt;
  auto values = only->call_arguments();
  if (!values) return std::nullopt;
  std::optional<AstExpr> returned[1];
  if (first_child_expressions(*values, returned) != 1) return std::nullopt;
  const AstExpr value = *returned[0];
  if (!parameter_list) return std::nullopt;
  // The names as views, `self` first for a method; one list per thread, as nothing below comes
  // back here.
  thread_local std::vector<std::string_view> params;
  params.clear();
  if (method) params.push_back("self");
  for (syntax::SyntaxElement e : parameter_list->children()) {
    if (e.is_token() && e.kind() == SyntaxKind::Parameter) params.push_back(e.as_token().text());
  }
  core::InferredGuard guard;
  collect(value, std::span<const std::string_view>(params), GuardLists{&guard.when_true, &guard.when_false});
  if (guard.when_true.empty() && guard.when_false.empty()) return std::nullopt;
  // The guard is kept with the function's record: no growth slack.
  guard.when_true.shrink_to_fit();
  guard.when_false.shrink_to_fit();
  return guard;
}

}  // namespace orvane::engine::annotations
