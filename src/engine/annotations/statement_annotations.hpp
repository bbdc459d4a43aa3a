// Classes declared on the variables of a statement list, class names of receivers, declared types of targets.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/string_keys.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Variable name to the class or enum name its statement's annotations declare.
using AnnotatedClassNames = StringKeyMap<std::string>;
// Class names known to the caller (the workspace's classes).
using ClassNameSet = StringKeySet;

// What `resolve_class_name` consults: a statement list's annotated names and the known classes.
struct AnnotatedNames {
  const AnnotatedClassNames& annotated;
  const ClassNameSet& known;
};

// Each single-name local statement and single-target assignment with a declared class maps its
// name (for an assignment, the last segment of the target's path); a later statement replaces.
AnnotatedClassNames scan_block_annotations(const std::vector<syntax::Statement>& statements);
// The same, with the `---@class` name of a statement's doc-comment block read through
// `type_name_above` (a scan's block cache) instead of collecting the block again; it must give
// what `collect_annotation_block(statement).type_name` gives, or none without a comment run.
AnnotatedClassNames scan_block_annotations(
    const std::vector<syntax::Statement>& statements,
    const std::function<std::optional<std::string>(const syntax::SyntaxNode&)>& type_name_above);

// The name such a statement maps: a local statement's single name, or the last segment of
// an assignment's single static target; none for any other statement.
std::optional<std::string> annotated_statement_key(const syntax::Statement& statement);

// The class or enum a statement declares: its doc block's `---@class`/`---@enum` name, else an
// `@class` comment on its first line or right behind it.
std::optional<std::string> declared_class_of_statement(const syntax::SyntaxNode& statement);

// The statement's declared class when the known classes contain it.
std::optional<std::string> declared_known_class(const syntax::SyntaxNode& statement, const ClassNameSet& known);

// The class a name stands for: its annotated class when known, else the name itself when known.
std::optional<std::string> resolve_class_name(std::string_view name, const AnnotatedClassNames& annotated,
                                              const ClassNameSet& known);

// The class of a method definition's receiver (`function A.B:m()` gives B's class); none for a
// definition written without a colon.
std::optional<std::string> method_definition_class(const AnnotatedNames& names, const syntax::SyntaxNode& definition);

// The declared type of the target at `position` of an assignment, from the `@type` comment of
// the value, the trailing `@type` list (`inline_types`) or the `@type` line above (`preceding`).
std::optional<AnnotationType> declared_type_of_target(const std::vector<AnnotationType>& preceding,
                                                      const std::vector<AnnotationType>& inline_types,
                                                      std::size_t position,
                                                      const std::optional<syntax::AstExpr>& value);

// The type comments of one assignment statement, read once for all its targets.
struct AssignmentTypeComments {
  bool present = false;  // a comment stands near the statement
  std::vector<AnnotationType> preceding;
  std::vector<AnnotationType> inline_types;  // kept only when it names two or more types
  // `declared_type_of_target` for the target at `position`; nothing without comments.
  std::optional<AnnotationType> type_of_target(std::size_t position, const std::optional<syntax::AstExpr>& value) const;
};
AssignmentTypeComments assignment_type_comments(const syntax::SyntaxNode& statement);

}  // namespace orvane::engine::annotations
