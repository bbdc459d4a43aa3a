// Classes declared on the variables of a statement list, class names of receivers, declared types of targets.
#include "engine/annotations/statement_annotations.hpp"

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/doc_comments.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

template <class TypeNameAbove>
std::optional<std::string> declared_class_with(const SyntaxNode& statement, const TypeNameAbove& type_name_above) {
  if (!comments_near(statement)) return std::nullopt;
  if (std::optional<std::string> declared = type_name_above(statement)) return declared;
  if (auto inline_class = inline_class_comment(statement)) return std::move(inline_class->name);
  return std::nullopt;
}

std::optional<std::string> collected_type_name(const SyntaxNode& statement) {
  if (!has_comment_run_above(statement)) return std::nullopt;
  return collect_annotation_block(statement).type_name;
}

}  // namespace

std::optional<std::string> declared_class_of_statement(const SyntaxNode& statement) {
  return declared_class_with(statement, collected_type_name);
}

std::optional<std::string> annotated_statement_key(const syntax::Statement& statement) {
  using K = syntax::Statement::Kind;
  const SyntaxNode n = statement.node();
  if (statement.kind() == K::LocalAssign) {
    auto names = n.name_list();
    if (!names) return std::nullopt;
    auto texts = names->name_texts();
    if (texts.size() != 1) return std::nullopt;
    return std::move(texts[0]);
  }
  if (statement.kind() != K::Assign) return std::nullopt;
  auto vars = n.variable_list();
  if (!vars) return std::nullopt;
  auto targets = vars->var_children();
  if (targets.size() != 1) return std::nullopt;
  std::vector<std::string> segments;
  targets[0].static_path_segments(segments);
  if (segments.empty()) return std::nullopt;
  return std::move(segments.back());
}

namespace {

template <class ClassOf>
AnnotatedClassNames block_annotations_with(const std::vector<syntax::Statement>& statements, const ClassOf& class_of) {
  AnnotatedClassNames out;
  for (const syntax::Statement& s : statements) {
    using K = syntax::Statement::Kind;
    if (s.kind() != K::Assign && s.kind() != K::LocalAssign) continue;
    SyntaxNode n = s.node();
    std::optional<std::string> declared = class_of(n);
    if (!declared) continue;
    std::optional<std::string> key = annotated_statement_key(s);
    if (!key) continue;
    out.insert_or_assign(std::move(*key), std::move(*declared));
  }
  return out;
}

}  // namespace

AnnotatedClassNames scan_block_annotations(const std::vector<syntax::Statement>& statements) {
  return block_annotations_with(statements, declared_class_of_statement);
}

AnnotatedClassNames scan_block_annotations(
    const std::vector<syntax::Statement>& statements,
    const std::function<std::optional<std::string>(const syntax::SyntaxNode&)>& type_name_above) {
  return block_annotations_with(
      statements, [&](const SyntaxNode& statement) { return declared_class_with(statement, type_name_above); });
}

std::optional<std::string> declared_known_class(const SyntaxNode& statement, const ClassNameSet& known) {
  if (known.empty()) return std::nullopt;
  std::optional<std::string> declared = declared_class_of_statement(statement);
  if (!declared || !known.contains(*declared)) return std::nullopt;
  return declared;
}

std::optional<std::string> resolve_class_name(std::string_view name, const AnnotatedClassNames& annotated,
                                              const ClassNameSet& known) {
  if (known.empty()) return std::nullopt;
  if (!annotated.empty()) {
    if (auto it = annotated.find(name); it != annotated.end() && known.contains(it->second)) return it->second;
  }
  if (known.contains(name)) return std::string(name);
  return std::nullopt;
}

std::optional<std::string> method_definition_class(const AnnotatedNames& names, const SyntaxNode& definition) {
  auto name_node = definition.first_var_child();
  if (!name_node || !name_node->is_method_syntax()) return std::nullopt;
  std::vector<std::string> path = name_node->static_path();
  if (path.size() < 2) return std::nullopt;
  return resolve_class_name(path[path.size() - 2], names.annotated, names.known);
}

std::optional<AnnotationType> declared_type_of_target(const std::vector<AnnotationType>& preceding,
                                                      const std::vector<AnnotationType>& inline_types,
                                                      std::size_t position,
                                                      const std::optional<syntax::AstExpr>& value) {
  if (inline_types.empty() && value) {
    if (auto ref = find_type_annotation_comment(value->node())) {
      std::vector<AnnotationType> list = parse_annotation_type_list(ref->type_text);
      if (!list.empty()) return std::move(list.front());
    }
  } else if (position < inline_types.size()) {
    return inline_types[position];
  }
  if (position < preceding.size()) return preceding[position];
  return std::nullopt;
}

AssignmentTypeComments assignment_type_comments(const SyntaxNode& statement) {
  AssignmentTypeComments out;
  out.present = comments_near(statement);
  if (!out.present) return out;
  out.inline_types = trailing_type_comment_types(statement);
  if (out.inline_types.size() < 2) out.inline_types.clear();
  out.preceding = type_comment_above(statement);
  return out;
}

std::optional<AnnotationType> AssignmentTypeComments::type_of_target(std::size_t position,
                                                                     const std::optional<syntax::AstExpr>& value) const {
  if (!present) return std::nullopt;
  return declared_type_of_target(preceding, inline_types, position, value);
}

}  // namespace orvane::engine::annotations
