// The two alias shapes of file-level locals.
#include "engine/annotations/local_aliases.hpp"

#include <span>

#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Decides whether a statement makes a local name stand for a global or for a dotted path. The
// statement is first reduced to one name and one value, and anything with more of either is turned
// away. The value's static path is then read into a list shared by the calls on one thread, and
// the tests look at its length, its first segment and the names the file declares. Results copy
// the path segments they keep, because the next value read overwrites that list. A caller that
// wants both answers for a `local` can get them from a single read.
std::optional<std::vector<std::string>> variable_value_path(const AstExpr& value) {
  if (!is_static_var_reference(value)) return std::nullopt;
  return static_path_strings(value.node());
}

namespace {

// The one name and one value of a `local` statement.
struct SingleLocal {
  std::string_view name;
  AstExpr value;
};
// Rejects `local a, b = f()` for its two names, `local a = 1, 2` for its two values and `local a`
// for its missing value list.
std::optional<SingleLocal> single_local(const SyntaxNode& statement) {
  auto names = statement.name_list();
  auto values = statement.child_node_of_kind(SyntaxKind::ExpressionList);
  if (!names || !values) return std::nullopt;
  std::optional<std::string_view> name;
  std::size_t count = 0;
  detail::visit_child_tokens(*names, SyntaxKind::Name, [&](std::string_view n) {
    ++count;
    // Overwritten by each further name, which does no harm: the value is used only when the count
    // is exactly 1.
    name = n;
  });
  if (count != 1) return std::nullopt;
  std::vector<AstExpr> exprs = values->child_expressions();
  if (exprs.size() != 1) return std::nullopt;
  return SingleLocal{*name, exprs[0]};
}

// The static path of a variable value as views into the text, in `out`; false for none.
bool variable_value_views(const AstExpr& value, std::vector<std::string_view>& out) {
  // Cleared before the test, so a value that is turned away leaves an empty list and not the path
  // of the value before it.
  out.clear();
  if (!is_static_var_reference(value)) return false;
  static_path_views(value.node(), out);
  return true;
}
// The list the two alias tests read paths into: most values are turned away unkept. One per
// thread, as nothing below comes back here.
thread_local std::vector<std::string_view> value_views;

// The copy test on a value's path already read (`path` its views).
template <class Names>
std::optional<GlobalAlias> global_alias_from(std::string_view name, std::span<const std::string_view> path,
                                             const Names& local_names, std::optional<syntax::TextRange> range) {
  std::string_view global;
  // `_G.Y` has exactly two segments, so `_G.Y.Z` is no copy of a global, and neither is
  // `math.floor`, whose first segment isn't `_G`. A file that has its own local `_G` gets no match
  // here. In the one-segment case the name itself is let through: in `local print = print` the
  // declaration puts `print` among the locals, yet the value is read before the new local is in
  // scope.
  if (path.size() == 2 && path[0] == "_G" && !has_name(local_names, "_G")) {
    global = path[1];
  } else if (path.size() == 1 && (path[0] == name || !has_name(local_names, path[0]))) {
    global = path[0];
  } else {
    return std::nullopt;
  }
  return GlobalAlias{name, std::string(global), range};
}

// A template because the locals come either as a set or as a map with their first declarations;
// has_name answers for both.
template <class Names>
std::optional<GlobalAlias> global_alias_in(std::string_view name, const AstExpr& value, const Names& local_names,
                                           std::optional<syntax::TextRange> range) {
  // The kind is compared first, so calls, tables and literals leave without a path being read.
  if (value.kind() != AstExpr::Kind::Var) return std::nullopt;
  std::vector<std::string_view>& path = value_views;
  if (!variable_value_views(value, path)) return std::nullopt;
  return global_alias_from(name, path, local_names, range);
}

}  // namespace

std::optional<GlobalAlias> global_alias_of(std::string_view name, const AstExpr& value, const NameSet& local_names,
                                           std::optional<syntax::TextRange> range) {
  return global_alias_in(name, value, local_names, range);
}

std::optional<GlobalAlias> global_alias_of(std::string_view name, const AstExpr& value,
                                           const NameMap<syntax::TextSize>& local_names,
                                           std::optional<syntax::TextRange> range) {
  return global_alias_in(name, value, local_names, range);
}

std::optional<PathAlias> path_alias_of(std::string_view name, const AstExpr& value, std::optional<SyntaxNode> anchor,
                                       std::optional<syntax::TextRange> range,
                                       const NameMap<std::string>& local_classes,
                                       const NameMap<std::string>& local_type_names) {
  if (has_name(local_classes, name) || has_name(local_type_names, name)) return std::nullopt;
  if (value.kind() != AstExpr::Kind::Var) return std::nullopt;
  std::vector<std::string_view>& path = value_views;
  // The length test must follow the read, which fills `path`. A single name such as `print` is
  // left to the global copy test.
  if (!variable_value_views(value, path) || path.size() < 2) return std::nullopt;
  return PathAlias{name, std::vector<std::string>(path.begin(), path.end()), range, anchor};
}

LocalAliases local_aliases_of(std::string_view name, const AstExpr& value, std::optional<syntax::TextRange> range,
                              const NameMap<std::string>& local_classes, const NameMap<std::string>& local_type_names,
                              const NameMap<syntax::TextSize>& local_names) {
  LocalAliases out;
  if (value.kind() != AstExpr::Kind::Var) return out;
  // Both tests read the value's path: it is read once.
  std::vector<std::string_view>& path = value_views;
  if (!variable_value_views(value, path)) return out;
  // A class or declared type on the name blocks the path alias but not the copy below. Both can be
  // set: `local T = _G.Thing` gives the path `_G`, `Thing` and a copy of `Thing`, while `local L =
  // ns.Locale` gives only the path and `local p = print` at most the copy.
  if (path.size() >= 2 && !has_name(local_classes, name) && !has_name(local_type_names, name)) {
    out.path = PathAlias{name, std::vector<std::string>(path.begin(), path.end()), range, std::nullopt};
  }
  out.copy = global_alias_from(name, path, local_names, range);
  return out;
}

// The search starts at the parent and stops at the first `if` chain, so with nested chains the
// innermost one is returned.
SyntaxNode assignment_anchor(const SyntaxNode& statement) {
  for (auto up = statement.parent(); up; up = up->parent()) {
    if (up->kind() == SyntaxKind::IfChain) return *up;
  }
  return statement;
}

std::optional<GlobalAlias> local_global_alias(const Statement& statement, const NameSet& local_names) {
  if (statement.kind() != Statement::Kind::LocalAssign) return std::nullopt;
  auto local = single_local(statement.node());
  if (!local) return std::nullopt;
  return global_alias_of(local->name, local->value, local_names, statement.node().text_range());
}

// A `local` needs no earlier declaration, whereas an assignment counts only when its target was
// declared bare before. With `L` among `bare_locals`, `L = ns.Locale` gives an alias with an
// anchor; without it, the same line gives none.
std::optional<PathAlias> local_path_alias(const Statement& statement, const NameSet& bare_locals,
                                          const NameMap<std::string>& local_classes,
                                          const NameMap<std::string>& local_type_names) {
  const SyntaxNode node = statement.node();
  if (statement.kind() == Statement::Kind::LocalAssign) {
    auto local = single_local(node);
    if (!local) return std::nullopt;
    return path_alias_of(local->name, local->value, std::nullopt, node.text_range(), local_classes, local_type_names);
  }
  if (statement.kind() != Statement::Kind::Assign) return std::nullopt;
  auto variables = node.variable_list();
  auto values = node.child_node_of_kind(SyntaxKind::ExpressionList);
  if (!variables || !values) return std::nullopt;
  std::vector<SyntaxNode> targets = variables->var_children();
  std::vector<AstExpr> exprs = values->child_expressions();
  // `L, M = a.b, c.d` stops here: just one target with one value is matched up.
  if (targets.size() != 1 || exprs.size() != 1) return std::nullopt;
  auto target = plain_name_of_target(targets[0]);
  // The target must have a plain name before the lookup, which dereferences it.
  if (!target || !has_name(bare_locals, *target)) return std::nullopt;
  return path_alias_of(*target, exprs[0], assignment_anchor(node), node.text_range(), local_classes, local_type_names);
}

}  // namespace orvane::engine::annotations
