// The two alias shapes of file-level locals: a local copy of a global and a local that stands for a dotted path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/scan_names.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// `local X = Y` or `local X = _G.Y`: X copies the global Y.
// Names are views into the tree's text.
struct GlobalAlias {
  std::string_view local_name;
  std::string global_name;
  std::optional<syntax::TextRange> range;  // the statement's; none for a statement without tokens
};
// A `local` statement copying a global. `local_names` are the names the file declares with
// `local` and a value: Y among them is a local, not a global (unless Y is X itself).
std::optional<GlobalAlias> local_global_alias(const syntax::Statement& statement, const NameSet& local_names);

// `local L = ns.Locale`, or `L = ns.Locale` for a local declared bare: L stands for the path.
struct PathAlias {
  std::string_view name;
  std::vector<std::string> path;  // two segments or more
  std::optional<syntax::TextRange> range;
  // For an assignment, the nearest enclosing `if` chain, or the statement itself; none for `local`.
  std::optional<syntax::SyntaxNode> anchor;
};
// `bare_locals` are the names declared by a one-name `local` without value; a name holding a
// class or a declared type is no alias.
std::optional<PathAlias> local_path_alias(const syntax::Statement& statement, const NameSet& bare_locals,
                                          const NameMap<std::string>& local_classes,
                                          const NameMap<std::string>& local_type_names);

// The two steps on the parts of a statement already read: its one name (or plain-name target)
// and one value. `anchor` is the assignment's (none for `local`).
std::optional<GlobalAlias> global_alias_of(std::string_view name, const syntax::AstExpr& value,
                                           const NameSet& local_names, std::optional<syntax::TextRange> range);
// The same with the file's locals given by their first declarations.
std::optional<GlobalAlias> global_alias_of(std::string_view name, const syntax::AstExpr& value,
                                           const NameMap<syntax::TextSize>& local_names,
                                           std::optional<syntax::TextRange> range);
std::optional<PathAlias> path_alias_of(std::string_view name, const syntax::AstExpr& value,
                                       std::optional<syntax::SyntaxNode> anchor, std::optional<syntax::TextRange> range,
                                       const NameMap<std::string>& local_classes,
                                       const NameMap<std::string>& local_type_names);
// Both steps on a `local` statement's one name and value, as `path_alias_of` (no anchor) and
// `global_alias_of` give them.
struct LocalAliases {
  std::optional<PathAlias> path;
  std::optional<GlobalAlias> copy;
};
LocalAliases local_aliases_of(std::string_view name, const syntax::AstExpr& value, std::optional<syntax::TextRange> range,
                              const NameMap<std::string>& local_classes, const NameMap<std::string>& local_type_names,
                              const NameMap<syntax::TextSize>& local_names);
// An assignment's anchor: the nearest enclosing `if` chain, else the statement itself.
syntax::SyntaxNode assignment_anchor(const syntax::SyntaxNode& statement);

// A name, or a path of names and string keys, rooted at a name: its static path; none otherwise.
std::optional<std::vector<std::string>> variable_value_path(const syntax::AstExpr& value);

}  // namespace orvane::engine::annotations
