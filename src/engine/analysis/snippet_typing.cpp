// Typing an expression from its syntax alone.
#include "engine/analysis/snippet_typing.hpp"

#include <vector>

#include "platform/grow_stack.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis {

namespace {

using core::ValueType;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Infers an expression's type by recursive descent over its syntax: type_of picks a rule by node
// kind, and the rules for lists and binary expressions call back into it for nested nodes. Names
// are the one thing looked up outside the tree, through the caller's resolver. An empty result
// means that no type could be told.
std::optional<SyntaxNode> first_child_node(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_node()) return child.as_node();
  return std::nullopt;
}

std::optional<ValueType> type_of(const SyntaxNode& node, const SnippetNameResolver& resolver);

// `decided` tells a token that settles the answer from one to skip, such as a comma. A name is
// always decided, even when the resolver is empty or returns no type.
std::optional<ValueType> token_type(const syntax::SyntaxToken& token, const SnippetNameResolver& resolver,
                                    bool& decided) {
  decided = true;
  switch (token.kind()) {
    case SyntaxKind::Name: return resolver ? resolver(token.text()) : std::nullopt;
    case SyntaxKind::String: return ValueType::string();
    case SyntaxKind::Number: return ValueType::number();
    case SyntaxKind::FalseKeyword: return ValueType::boolean_literal(false);
    case SyntaxKind::TrueKeyword: return ValueType::boolean_literal(true);
    case SyntaxKind::NilKeyword: return ValueType::nil();
    default: decided = false; return std::nullopt;
  }
}

// A token decides at once; a node's type ends the scan, a node without one goes on.
std::optional<ValueType> first_decided_child(const SyntaxNode& node, const SnippetNameResolver& resolver) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token()) {
      bool decided = false;
      std::optional<ValueType> type = token_type(child.as_token(), resolver, decided);
      // Returns even an empty type: an unresolved name followed by a number gives no type, not
      // number.
      if (decided) return type;
      continue;
    }
    if (std::optional<ValueType> type = type_of(child.as_node(), resolver)) return type;
  }
  return std::nullopt;
}

std::optional<ValueType> binary_type(const SyntaxNode& node, const SnippetNameResolver& resolver) {
  std::vector<SyntaxNode> operands;
  std::optional<syntax::Operator> op;
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_node()) {
      operands.push_back(child.as_node());
    } else if (!op) {
      // A token without an operator code leaves `op` empty, so the next token is tried; once an
      // operator is found, later tokens are ignored.
      op = syntax::binary_operator_code(child.kind());
    }
  }
  if (!op) return std::nullopt;
  switch (*op) {
    // From here to the comparisons the operator alone fixes the result and the operands are not
    // looked at, so adding two unresolved names still gives number.
    case syntax::Operator::Concat: return ValueType::string();
    case syntax::Operator::Sub:
    case syntax::Operator::Add:
    case syntax::Operator::Mul:
    case syntax::Operator::Div:
    case syntax::Operator::Mod:
    case syntax::Operator::Pow: return ValueType::number();
    case syntax::Operator::Equal:
    case syntax::Operator::NotEqual:
    case syntax::Operator::LessEqual:
    case syntax::Operator::GreaterEqual:
    case syntax::Operator::Less:
    case syntax::Operator::Greater: return ValueType::boolean();
    case syntax::Operator::And:
      if (operands.size() < 2) return std::nullopt;
      // Only the right operand gives the type: `a and 1` is number whatever `a` is, and an untyped
      // right side leaves the whole expression untyped.
      return type_of(operands[1], resolver);
    case syntax::Operator::Or: {
      std::optional<ValueType> left = operands.empty() ? std::nullopt : type_of(operands[0], resolver);
      std::optional<ValueType> right = operands.size() < 2 ? std::nullopt : type_of(operands[1], resolver);
      // With both sides known, `1 or "x"` gives the union of number and string. With only one
      // known, that side's type stands for the whole, so `a or 1` with an unresolved `a` is
      // number.
      if (left && right) return ValueType::union_of({std::move(*left), std::move(*right)});
      return left ? left : right;
    }
    default: return std::nullopt;
  }
}

std::optional<ValueType> unary_type(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children()) {
    // The operand is not consulted when it is a node, so `-a` is number and `not a` is boolean
    // even when `a` has no type.
    if (!child.is_token()) continue;
    if (child.kind() == SyntaxKind::Minus || child.kind() == SyntaxKind::Hash) return ValueType::number();
    if (child.kind() == SyntaxKind::NotKeyword) return ValueType::boolean();
  }
  return std::nullopt;
}

std::optional<ValueType> type_of(const SyntaxNode& node, const SnippetNameResolver& resolver) {
  // Recursion goes as deep as the expression nests, and every level enters through this call, so a
  // long chain of operators or parentheses is met here and not in the separate rules.
  return platform::grow_stack([&]() -> std::optional<ValueType> {
    switch (node.kind()) {
      case SyntaxKind::ReturnStatement:
      case SyntaxKind::GroupedExpression: {
        // Only the first child node is typed, so a return statement or group without one has no
        // type.
        const std::optional<SyntaxNode> child = first_child_node(node);
        return child ? type_of(*child, resolver) : std::nullopt;
      }
      case SyntaxKind::ExpressionList:
      case SyntaxKind::NameRef: return first_decided_child(node, resolver);
      case SyntaxKind::BinaryExpression: return binary_type(node, resolver);
      case SyntaxKind::UnaryExpression: return unary_type(node);
      default: return std::nullopt;
    }
  });
}

}  // namespace

std::optional<ValueType> syntactic_expr_type(const syntax::SyntaxTree& tree, std::uint32_t node,
                                             const SnippetNameResolver& resolver) {
  return type_of(SyntaxNode(&tree, node), resolver);
}

// Walks down by position without checking node kinds: the root's first child node, then that
// node's first, then one level more. Later statements are not looked at, and a chunk that ends
// before the second level has no type.
std::optional<ValueType> snippet_return_type(const syntax::SyntaxTree& chunk, const SnippetNameResolver& resolver) {
  const std::optional<SyntaxNode> statement = first_child_node(chunk.root());
  if (!statement) return std::nullopt;
  const std::optional<SyntaxNode> first = first_child_node(*statement);
  if (!first) return std::nullopt;
  const std::optional<SyntaxNode> inner = first_child_node(*first);
  // When the second level has no child node of its own, it is typed itself. A kind that type_of
  // has no rule for comes out empty.
  return type_of(inner ? *inner : *first, resolver);
}

}  // namespace orvane::engine::analysis
