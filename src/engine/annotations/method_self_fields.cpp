// The statement walk behind the self fields of method bodies.
#include "engine/annotations/method_self_fields.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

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

// The names a walk has reported, views of the tree's text: a body sets a few, so they are
// searched in place, and a set is built only past that.
class ReportedNames {
 public:
  // Whether `name` is new, recording it if so.
  bool insert(std::string_view name) {
    if (set_.empty()) {
      if (std::find(first_.begin(), first_.begin() + count_, name) != first_.begin() + count_) return false;
      if (count_ < first_.size()) {
        first_[count_++] = name;
        return true;
      }
      set_.insert(first_.begin(), first_.end());
    }
    return set_.insert(name).second;
  }

 private:
  std::array<std::string_view, 16> first_;
  std::size_t count_ = 0;
  std::unordered_set<std::string_view> set_;
};

// The name paths are views of the tree's text and the values are read only once a target is a
// `self` field: most assignments of a body set no field of `self`.
void collect_assignment(const SyntaxNode& statement, std::vector<MethodSelfField>& out,
                        ReportedNames& reported, const FieldTypeMaps& maps,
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
    if (!reported.insert(path[1])) continue;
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

void collect_block(const SyntaxNode& block, std::vector<MethodSelfField>& out, ReportedNames& reported,
                   const FieldTypeMaps& maps,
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
  ReportedNames reported;
  std::vector<std::string_view> path;
  collect_block(block, out, reported, own, field_types, path);
  return out;
}

}  // namespace orvane::engine::annotations
