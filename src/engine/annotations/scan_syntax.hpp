// Small read-only questions the declaration scans ask of the syntax tree: how a table field
// splits, which names a node declares, which path a value is assigned to, what a call passes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

struct FieldKeyValue {
  syntax::AstExpr value;
  std::string key;          // a bracket key's unquoted string content
  syntax::TextRange key_range;  // the key's Name token, or a bracket key's whole literal
};
// Key and value of a named field or of a field with a string-literal bracket key; none for a
// positional field or another bracket key.
std::optional<FieldKeyValue> field_key_value(const syntax::SyntaxNode& field);

// The local names the node itself declares: `local function f`, a numeric or generic `for`'s
// variables, a `local` statement's names, a parameter list's names (`...` not among them).
std::vector<std::string> declared_local_names(const syntax::SyntaxNode& node);
// The same names as views into the text, handed to `visit` one by one.
template <class Visit>
void for_each_declared_local_name(const syntax::SyntaxNode& node, const Visit& visit);

// The target of an assignment when it is a plain name (a NameRef); none for paths, bracket
// accesses and accesses on expressions. Asked of every target several phases read, most of
// them paths: in line, those cost no call.
inline std::optional<std::string_view> plain_name_of_target(const syntax::SyntaxNode& target) {
  if (target.kind() != syntax::SyntaxKind::NameRef) return std::nullopt;
  auto name = target.child_token_of_kind(syntax::SyntaxKind::Name);
  if (!name) return std::nullopt;
  return name->text();
}
// The plain names among an assignment's targets, in order.
std::vector<std::string_view> plain_name_targets(const syntax::SyntaxNode& variable_list);

// The static path of the one target of the assignment whose only value is `value` (also
// through enclosing `and`/`or` of which it is the right operand); none otherwise.
std::optional<std::vector<std::string>> single_assignment_target_path(const syntax::SyntaxNode& value);

// The value is the right operand of an `and` (directly, or through `or`s whose right operand it is).
bool is_and_guarded_value(const syntax::SyntaxNode& value);

// `a.name = node`, `a.b.name = node`, `{ name = node }` or `{ ["name"] = node }`.
bool is_member_definition_named(const syntax::SyntaxNode& node, std::string_view name);

// The unquoted texts of a call's arguments when the callee is a call-free static path and every
// argument (at least one) is a string literal; empty otherwise.
std::vector<std::string> call_string_arguments(const syntax::SyntaxNode& call);
// The same for a caller that read the callee: `static_callee` when the call holds no call
// outside its value lists and its callee has a static path.
std::vector<std::string> call_string_arguments(const syntax::SyntaxNode& call, bool static_callee);

// A name or a path of names and string keys rooted at a name.
bool is_static_var_reference(const syntax::AstExpr& expr);

// ---- template bodies

namespace detail {
template <class Visit>
void visit_child_tokens(const syntax::SyntaxNode& node, syntax::SyntaxKind kind, const Visit& visit) {
  for (syntax::SyntaxElement e : node.children()) {
    if (e.is_token() && e.kind() == kind) visit(e.as_token().text());
  }
}
}  // namespace detail

template <class Visit>
void for_each_declared_local_name(const syntax::SyntaxNode& node, syntax::SyntaxKind kind, const Visit& visit) {
  using K = syntax::SyntaxKind;
  switch (kind) {
    case K::FunctionDefinition:
      if (!node.has_child_of_kind(K::LocalKeyword)) return;
      [[fallthrough]];
    case K::ForCountLoop:
      if (auto name = node.child_token_of_kind(K::Name)) visit(name->text());
      return;
    case K::ForInLoop:
    case K::LocalAssignStatement:
      if (auto names = node.name_list()) detail::visit_child_tokens(*names, K::Name, visit);
      return;
    case K::ParameterList:
      detail::visit_child_tokens(node, K::Parameter, visit);
      return;
    default:
      return;
  }
}

template <class Visit>
void for_each_declared_local_name(const syntax::SyntaxNode& node, const Visit& visit) {
  for_each_declared_local_name(node, node.kind(), visit);
}

}  // namespace orvane::engine::annotations
