// Casts, role lookups, literal values and operators of syntax nodes.
#include "syntax/ast.hpp"

namespace orvane::syntax {

namespace {
using K = SyntaxKind;

// MethodCall is in the set and FunctionCall is not. first_var_child, var_children and the key
// search of Field all depend on this choice.
bool is_var_kind(K k) { return k == K::NameRef || k == K::DotAccess || k == K::MethodCall || k == K::BracketAccess; }

std::optional<SyntaxNode> if_kind(SyntaxNode n, K k) {
  if (n.kind() == k) return n;
  return std::nullopt;
}
}  // namespace

// `...` is stored as a Literal node too, so the node's kind cannot tell it from a number or a
// string; its child token does.
AstExpr::Kind literal_expr_kind_scanned(SyntaxNode literal) {
  return literal.has_child_of_kind(K::TripleDot) ? AstExpr::Kind::VarArgs : AstExpr::Kind::Literal;
}

// Statement is tried first, so a node that both casts accept becomes a statement item. Swapping
// the two lines would change the result for such nodes.
std::optional<AstItem> AstItem::cast(SyntaxNode n) {
  if (auto s = Statement::cast(n)) return AstItem(*s);
  if (auto e = AstExpr::cast(n)) return AstItem(*e);
  return std::nullopt;
}

SyntaxNode AstItem::node() const {
  return std::visit([](const auto& v) { return v.node(); }, value_);
}

// Reads direct children only, in source order. Tokens and nodes that neither cast accepts are
// dropped without looking inside them.
std::vector<AstItem> collect_ast_items(SyntaxNode n) {
  std::vector<AstItem> out;
  for (SyntaxElement e : n.children()) {
    if (!e.is_node()) continue;
    if (auto item = AstItem::cast(e.as_node())) out.push_back(*item);
  }
  return out;
}

// Finds only names that are direct children, as in a NameList. A name wrapped in a node of its
// own, such as a NameRef, is not collected.
std::vector<SyntaxToken> collect_name_tokens(SyntaxNode n) {
  std::vector<SyntaxToken> out;
  for (SyntaxElement e : n.children()) {
    if (e.is_token() && e.kind() == K::Name) out.push_back(e.as_token());
  }
  return out;
}

std::optional<SyntaxNode> SyntaxNode::as_block() const { return if_kind(*this, K::Block); }
std::optional<SyntaxNode> SyntaxNode::as_call() const {
  if (kind() == K::FunctionCall || kind() == K::MethodCall) return *this;
  return std::nullopt;
}
std::optional<SyntaxNode> SyntaxNode::as_binary_expression() const { return if_kind(*this, K::BinaryExpression); }
std::optional<SyntaxNode> SyntaxNode::as_function_definition() const {
  return if_kind(*this, K::FunctionDefinition);
}

std::optional<SyntaxNode> SyntaxNode::block() const { return child_node_of_kind(K::Block); }
std::optional<SyntaxNode> SyntaxNode::name_list() const { return child_node_of_kind(K::NameList); }
std::optional<SyntaxNode> SyntaxNode::parameter_list() const { return child_node_of_kind(K::ParameterList); }
std::optional<SyntaxNode> SyntaxNode::variable_list() const { return child_node_of_kind(K::VariableList); }
std::optional<SyntaxNode> SyntaxNode::else_branch() const { return child_node_of_kind(K::ElseBranch); }

// The kind tests spelled out rather than passed as a predicate: every scan asks these per call.
std::optional<SyntaxNode> SyntaxNode::call_arguments() const {
  for (SyntaxElement e : children()) {
    if (e.is_token()) continue;
    const K k = e.as_node().kind();
    // Arguments may sit under either kind of list; the first such child in source order is the
    // answer.
    if (k == K::ArgumentList || k == K::ExpressionList) return e.as_node();
  }
  return std::nullopt;
}

std::optional<SyntaxNode> SyntaxNode::first_var_child() const {
  for (SyntaxElement e : children()) {
    if (!e.is_token() && is_var_kind(e.as_node().kind())) return e.as_node();
  }
  return std::nullopt;
}

// A method call is its own target, because its node holds the method name. For other calls the
// target is the first var child, so `f(x)` gives `f`; a callee of another kind, such as a
// FunctionCall, is not matched.
std::optional<SyntaxNode> SyntaxNode::call_target() const {
  if (kind() == K::MethodCall) return *this;
  return first_var_child();
}

std::optional<AstExpr> SyntaxNode::first_child_expression() const {
  for (SyntaxElement e : children()) {
    if (!e.is_node()) continue;
    if (auto x = AstExpr::cast(e.as_node())) return x;
  }
  return std::nullopt;
}

// Empty in two cases: there is no Condition child, or the Condition holds no expression. The
// second happens after a syntax error, since the parser opens the Condition node before it knows
// whether an expression follows.
std::optional<AstExpr> SyntaxNode::condition_expression() const {
  auto cond = child_node_of_kind(K::Condition);
  if (!cond) return std::nullopt;
  return cond->first_child_expression();
}

std::vector<Statement> SyntaxNode::statements() const {
  std::vector<Statement> out;
  // A file's top block holds thousands of statements: growing by doubling moved them all
  // each time. The children bound the count; unused room is never written.
  out.reserve(child_count());
  for (SyntaxElement e : children()) {
    if (!e.is_node()) continue;
    if (auto s = Statement::cast(e.as_node())) out.push_back(*s);
  }
  return out;
}

std::vector<AstExpr> SyntaxNode::child_expressions() const {
  std::vector<AstExpr> out;
  for (SyntaxElement e : children()) {
    if (!e.is_node()) continue;
    if (auto x = AstExpr::cast(e.as_node())) out.push_back(*x);
  }
  return out;
}

namespace {
std::vector<SyntaxNode> child_nodes_where(SyntaxNode n, bool (*pred)(K)) {
  std::vector<SyntaxNode> out;
  for (SyntaxElement e : n.children()) {
    if (e.is_node() && pred(e.kind())) out.push_back(e.as_node());
  }
  return out;
}

// Copies each text into a string of its own, so the result stays valid after the tree is gone.
std::vector<std::string> token_texts(SyntaxNode n, K kind) {
  std::vector<std::string> out;
  for (SyntaxElement e : n.children()) {
    if (e.is_token() && e.kind() == kind) out.emplace_back(e.as_token().text());
  }
  return out;
}

bool any_child(SyntaxNode n, K kind) { return n.has_child_of_kind(kind); }
}  // namespace

std::vector<SyntaxNode> SyntaxNode::table_fields() const {
  return child_nodes_where(*this, [](K k) { return k == K::Field; });
}
std::vector<SyntaxNode> SyntaxNode::var_children() const { return child_nodes_where(*this, is_var_kind); }
std::vector<SyntaxNode> SyntaxNode::if_branches() const {
  return child_nodes_where(*this, [](K k) { return k == K::IfBranch; });
}
std::vector<std::string> SyntaxNode::name_texts() const { return token_texts(*this, K::Name); }
// The parser stores parameter names under the Parameter kind, so name_texts would find none of
// them in a parameter list. A `...` has a third kind and is left out here; vararg_parameter finds
// it.
std::vector<std::string> SyntaxNode::parameter_names() const { return token_texts(*this, K::Parameter); }

std::optional<std::string> SyntaxNode::name_text() const {
  if (auto t = child_token_of_kind(K::Name)) return std::string(t->text());
  return std::nullopt;
}

std::optional<SyntaxToken> SyntaxNode::vararg_parameter() const { return child_token_of_kind(K::ParameterVarArgs); }

std::optional<std::string> SyntaxNode::number_literal_text() const {
  // The child token only proves what the literal is. The result is the text of the whole node as
  // spelled in the source, so `0x10` stays `0x10`.
  if (!any_child(*this, K::Number)) return std::nullopt;
  return std::string(text());
}

std::optional<std::string> SyntaxNode::string_literal_text() const {
  // As with numbers, the source spelling is returned: nothing here strips quotes or resolves
  // escapes.
  if (!any_child(*this, K::String)) return std::nullopt;
  return std::string(text());
}

bool SyntaxNode::is_nil_literal() const { return any_child(*this, K::NilKeyword); }

// An empty result means "not a boolean", which differs from a present `false`. Callers must test
// for presence before they read the value.
std::optional<bool> SyntaxNode::bool_literal_value() const {
  for (SyntaxElement e : children()) {
    if (e.kind() == K::FalseKeyword) return false;
    if (e.kind() == K::TrueKeyword) return true;
  }
  return std::nullopt;
}

// Only direct children are tested, so an operator inside a nested operand is not seen, and the
// first match wins.
std::optional<Operator> SyntaxNode::binary_operator() const {
  for (SyntaxElement e : children()) {
    if (auto op = binary_operator_code(e.kind())) return op;
  }
  return std::nullopt;
}

std::optional<Operator> SyntaxNode::unary_operator() const {
  for (SyntaxElement e : children()) {
    switch (e.kind()) {
      // Negation shares Operator::Sub with subtraction. Callers have to tell them apart by the
      // node's kind, not by the operator.
      case K::Minus: return Operator::Sub;
      case K::Hash: return Operator::Len;
      case K::NotKeyword: return Operator::Not;
      default: break;
    }
  }
  return std::nullopt;
}

// Uses the same test in the same order as binary_operator, so both answer for the same child.
// Change them together.
std::optional<TextRange> SyntaxNode::operator_range() const {
  for (SyntaxElement e : children()) {
    if (binary_operator_code(e.kind())) return e.text_range();
  }
  return std::nullopt;
}

namespace {

// The kinds AstExpr::cast takes, told without building the expression (a literal's
// cast reads its children).
bool is_expression_kind(K k) {
  // This list has to match AstExpr::cast. A kind accepted there but missing here would make the
  // field walks below pass over a value of that kind.
  switch (k) {
    case K::UnaryExpression:
    case K::BinaryExpression:
    case K::GroupedExpression:
    case K::NameRef:
    case K::DotAccess:
    case K::BracketAccess:
    case K::Literal:
    case K::FunctionDefinition:
    case K::FunctionCall:
    case K::MethodCall:
    case K::TableConstructor: return true;
    default: return false;
  }
}

}  // namespace

// One pass over the children: table constructors ask this of every field. The walk
// keeps child indices and kinds only; the one expression answered is cast at the end.
FieldPartViews Field::part_views(SyntaxNode field) {
  constexpr std::uint32_t NONE = 0xFFFFFFFFu;
  const SyntaxTree& tree = field.tree();
  bool has_assign = false;
  bool has_bracket = false;
  // The key: the first Name token, or the Name of the first var node holding one.
  std::uint32_t key = NONE;
  std::uint32_t first_expression = NONE;
  // The first expression after the first `=`.
  std::uint32_t value = NONE;
  for (SyntaxElement e : field.children()) {
    // Tokens and nodes are numbered separately, so an index means nothing without its sort: `key`
    // holds a token index, `first_expression` and `value` hold node indices.
    const std::uint32_t index = e.entry().index();
    if (e.is_token()) {
      const K kind = tree.token_kind(index);
      if (kind == K::Assign) has_assign = true;
      else if (kind == K::LeftSquareBracket) has_bracket = true;
      else if (kind == K::Name && key == NONE) key = index;
      continue;
    }
    const K kind = tree.node_kind(index);
    // A positional `{x}` sets the key here as well. That does no harm, because the key is read
    // only when an `=` was seen.
    if (key == NONE && is_var_kind(kind)) {
      if (auto name = e.as_node().child_token_of_kind(K::Name)) key = name->index();
    }
    // Skips the kind test once this node could fill nothing: the first expression is known, and
    // either no `=` has come yet or the value is known too. Tokens are handled above this line, so
    // a later `=` is still noticed.
    if (first_expression != NONE && (!has_assign || value != NONE)) continue;
    if (!is_expression_kind(kind)) continue;
    if (first_expression == NONE) first_expression = index;
    // One node can fill both slots: in `x = 1` with a bare name token, `1` is the first expression
    // and also the value.
    if (has_assign && value == NONE) value = index;
  }
  FieldPartViews out;
  out.bracketed = has_bracket;
  // `[k] = v` is reported by the bracketed flag alone; key and value stay unset.
  if (has_bracket && has_assign) return out;
  if (has_assign) {
    // With an `=` but no key or no value, as in the unfinished `x =`, the field keeps its default
    // kind and does not fall back to a positional one.
    if (key != NONE && value != NONE) {
      out.kind = FieldParts::Kind::Named;
      out.key = SyntaxToken(&tree, key).text();
      out.value = AstExpr::cast(SyntaxNode(&tree, value));
    }
    return out;
  }
  if (first_expression != NONE) {
    out.kind = FieldParts::Kind::Positional;
    // A `[` without an `=` also ends here, so bracketed can be true for a positional field.
    out.value = AstExpr::cast(SyntaxNode(&tree, first_expression));
  }
  return out;
}

// The walk of part_views without the positional parts and the cast, telling also whether
// the key is the field's first child.
NamedFieldView Field::named_view(SyntaxNode field) {
  constexpr std::uint32_t NONE = 0xFFFFFFFFu;
  const SyntaxTree& tree = field.tree();
  const ChildRange children = field.children();
  // `name = value`, the field big literals repeat: its first child is the key token, so the
  // walk reads the rest for the `=` and the value alone, with no search for the key.
  if (!children.empty() && children[0].is_token()) {
    const std::uint32_t first = children[0].entry().index();
    // A first token of another kind, such as `[`, leaves this path for the general walk below.
    if (tree.token_kind(first) == K::Name) {
      bool assigned = false;
      bool bracketed = false;
      std::uint32_t found = NONE;
      for (std::size_t i = 1; i < children.size(); ++i) {
        const ChildEntry entry = children[i].entry();
        if (entry.is_token()) {
          const K kind = tree.token_kind(entry.index());
          assigned |= kind == K::Assign;
          bracketed |= kind == K::LeftSquareBracket;
        } else if (assigned && found == NONE && is_expression_kind(tree.node_kind(entry.index()))) {
          found = entry.index();
        }
      }
      NamedFieldView out;
      // The default view means "not a named field". It covers a bracketed key, a missing `=` and a
      // missing value alike.
      if (bracketed || found == NONE) return out;
      out.key = SyntaxToken(&tree, first).text();
      out.value = SyntaxNode(&tree, found);
      out.key_is_first_child = true;
      return out;
    }
  }
  // The general walk serves fields whose key is not their first token, for example a key wrapped
  // in a var node. For the fields both could read it must give the same answer as the path above.
  bool has_assign = false;
  bool has_bracket = false;
  bool key_is_first_child = false;
  bool at_first = true;
  std::uint32_t key = NONE;
  std::uint32_t value = NONE;
  for (SyntaxElement e : children) {
    const std::uint32_t index = e.entry().index();
    // Saved and cleared before the branches, since the token branch leaves the iteration early.
    const bool first = at_first;
    at_first = false;
    if (e.is_token()) {
      const K kind = tree.token_kind(index);
      if (kind == K::Assign) has_assign = true;
      else if (kind == K::LeftSquareBracket) has_bracket = true;
      else if (kind == K::Name && key == NONE) {
        key = index;
        key_is_first_child = first;
      }
      continue;
    }
    const K kind = tree.node_kind(index);
    if (key == NONE && is_var_kind(kind)) {
      // A key found inside a node leaves key_is_first_child false even when that node comes first:
      // the flag speaks only of a bare Name token.
      if (auto name = e.as_node().child_token_of_kind(K::Name)) key = name->index();
    }
    // Nothing before the `=` can become the value, so a var node that supplied the key is not
    // taken twice.
    if (has_assign && value == NONE && is_expression_kind(kind)) value = index;
  }
  NamedFieldView out;
  if (has_bracket || key == NONE || value == NONE) return out;
  out.key = SyntaxToken(&tree, key).text();
  out.value = SyntaxNode(&tree, value);
  out.key_is_first_child = key_is_first_child;
  return out;
}

// Copies the key into a string of its own and drops the bracketed flag. The value still points
// into the tree, so the tree must outlive the result.
FieldParts Field::parts(SyntaxNode field) {
  FieldPartViews views = part_views(field);
  return FieldParts{views.kind, std::string(views.key), views.value};
}

}  // namespace orvane::syntax
