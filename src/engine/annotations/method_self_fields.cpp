// The statement walk behind the self fields of method bodies.
#include "engine/annotations/method_self_fields.hpp"

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

namespace {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::optional<syntax::TextRange> field_name_range(const SyntaxNode& target) {
  for (syntax::SyntaxElement e : target.children()) {
    if (e.is_token() && e.kind() == SyntaxKind::Name && e.as_token().text() != "self") return e.as_token().text_range();
  }
  return std::nullopt;
}

bool is_target_kind(SyntaxKind k) {
  return k == SyntaxKind::NameRef || k == SyntaxKind::DotAccess || k == SyntaxKind::MethodCall ||
         k == SyntaxKind::BracketAccess;
}

// The name paths are views of the tree's text and the values are read only once a target is a
// `self` field: most assignments of a body set no field of `self`.
void collect_assignment(const SyntaxNode& statement, std::vector<MethodSelfField>& out,
                        std::unordered_set<std::string_view>& reported, const FieldTypeMaps& maps,
                        FieldTypeMap& field_types, std::vector<std::string_view>& path) {
  const std::optional<SyntaxNode> targets = statement.variable_list();
  if (!targets) return;
  std::optional<std::optional<SyntaxNode>> values;  // the value list, read once a target needs it
  std::optional<AssignmentTypeComments> comments;
  std::size_t j = 0;
  for (syntax::SyntaxElement e : targets->children()) {
    if (!e.is_node() || !is_target_kind(e.kind())) continue;
    const SyntaxNode target = e.as_node();
    const std::size_t position = j++;
    path.clear();
    target.static_path_views(path);
    if (path.size() != 2 || path[0] != "self") continue;
    if (!reported.insert(path[1]).second) continue;
    if (!values) values = statement.call_arguments();
    std::optional<AstExpr> value;
    if (*values) value = child_expression_at(**values, position);
    if (!comments) comments = assignment_type_comments(statement);
    MethodSelfField field{std::string(path[1]), AnnotationType::simple("any"), field_name_range(target), std::nullopt,
                          true};
    if (std::optional<AnnotationType> declared = comments->type_of_target(position, value)) {
      field.type = std::move(*declared);
      field.inferred = false;
    } else if (value) {
      field.type = infer_value_type(*value, maps);
    }
    const bool is_any = field.type.is_simple("any");
    if (!is_any) field_types.insert_or_assign(field.name, field.type);
    if (field.inferred && is_any && value && value->kind() == AstExpr::Kind::Call) {
      field.call_range = value->node().text_range().value_or(syntax::TextRange{});
    }
    out.push_back(std::move(field));
  }
}

void collect_block(const SyntaxNode& block, std::vector<MethodSelfField>& out,
                   std::unordered_set<std::string_view>& reported, const FieldTypeMaps& maps,
                   FieldTypeMap& field_types, std::vector<std::string_view>& path) {
  for (syntax::SyntaxElement e : block.children()) {
    if (!e.is_node()) continue;
    const std::optional<syntax::Statement> statement = syntax::Statement::cast(e.as_node());
    if (!statement) continue;
    if (statement->kind() == syntax::Statement::Kind::Assign) {
      collect_assignment(statement->node(), out, reported, maps, field_types, path);
      continue;
    }
    for_each_nested_block(*statement, [&](const SyntaxNode& inner) {
      detail::deep_call([&] { collect_block(inner, out, reported, maps, field_types, path); });
    });
  }
}

}  // namespace

void collect_self_fields(const SyntaxNode& block, std::vector<MethodSelfField>& out,
                         std::unordered_set<std::string_view>& reported, const FieldTypeMaps& maps,
                         FieldTypeMap& field_types) {
  std::vector<std::string_view> path;
  collect_block(block, out, reported, maps, field_types, path);
}

std::vector<MethodSelfField> scan_method_self_fields(const syntax::SyntaxTree& tree, std::uint32_t body,
                                                     const FieldTypeMaps& maps) {
  if (body >= tree.nodes().size() || syntax::SyntaxNode(&tree, body).kind() != SyntaxKind::Block) return {};
  return scan_method_self_fields(tree, body, maps, FieldTypeMap(maps.field_types));
}

std::vector<MethodSelfField> scan_method_self_fields(const syntax::SyntaxTree& tree, std::uint32_t body,
                                                     const FieldTypeMaps& maps, FieldTypeMap&& field_types) {
  std::vector<MethodSelfField> out;
  if (body >= tree.nodes().size()) return out;
  const SyntaxNode block(&tree, body);
  if (block.kind() != SyntaxKind::Block) return out;
  out.reserve(4);  // a method body sets a few fields; spares the first regrowths
  const FieldTypeMaps own{maps.function_returns,       field_types, maps.field_classes, maps.class_field_types,
                          maps.stub_function_returns, maps.stub_class_field_types};
  std::unordered_set<std::string_view> reported;  // views of the tree's text
  collect_self_fields(block, out, reported, own, field_types);
  return out;
}

}  // namespace orvane::engine::annotations
