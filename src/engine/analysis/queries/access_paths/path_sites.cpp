// Sites are read off the tree: an assignment target or a `function` header name is a write,
// every other name of a name or member expression and every string key of a bracket access a
// read. A write's value comes from the field's first write (its name range), the function
// assignments the IR build recorded, or the version a global's assignment made; a write
// whose value the analysis does not keep is a read.
#include "engine/analysis/queries/access_paths/path_sites.hpp"

#include <algorithm>

#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;

void note_field_values(const FieldMap& fields, model::OffsetMap<ExprId>& values) {
  for (const auto& [name, field] : fields) {
    if (field.name_range) values.try_emplace(field.name_range->start, field.value_expr);
  }
}

// Field values by the start of the name they were first written at.
model::OffsetMap<ExprId> field_write_values(const FileAnalysis& analysis, const syntax::SyntaxTree& tree) {
  model::OffsetMap<ExprId> values;
  for (std::size_t i = 0; i < analysis.tables.size(); ++i) note_field_values(analysis.tables[i].fields, values);
  std::vector<TableIndex> overlays;
  for (const auto& [table, fields] : analysis.field_overlay) overlays.push_back(table);
  std::sort(overlays.begin(), overlays.end());
  for (const TableIndex t : overlays) note_field_values(analysis.field_overlay.at(t), values);
  for (const auto& assignment : analysis.ir.field_assignments) {
    if (assignment.target_end == 0) continue;
    const syntax::TokenAtOffset at = tree.token_at_offset(assignment.target_end - 1);
    if (!at.is_none() && at.left.kind() == SyntaxKind::Name) {
      values.insert_or_assign(at.left.text_range().start, assignment.value);
    }
  }
  return values;
}

// The node whose parent says whether a name is assigned: a member chain's outermost node.
bool is_assignment_target(const SyntaxToken& token) {
  const SyntaxNode parent = token.parent();
  const std::optional<SyntaxNode> grand = parent.parent();
  if (parent.kind() == SyntaxKind::FunctionDefinition) return true;
  if (!grand) return false;
  const SyntaxKind g = grand->kind();
  if (g != SyntaxKind::VariableList && g != SyntaxKind::FunctionDefinition) return false;
  // Only the last name of the target is written; `a` and `b` of `a.b.c = v` are read.
  return parent.last_name_token() == token || parent.kind() == SyntaxKind::BracketAccess;
}

std::optional<ExprId> global_write_value(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                         TextSize offset) {
  const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, offset);
  if (!name) return std::nullopt;
  const SymbolVersion* version = version_at_offset(analysis, name->symbol, offset);
  if (!version) return std::nullopt;
  return version->source;
}

}  // namespace

std::vector<PathSite> path_sites(const FileAnalysis& analysis, const syntax::SyntaxTree& tree) {
  const model::OffsetMap<ExprId> field_values = field_write_values(analysis, tree);
  std::vector<PathSite> sites;
  const auto tokens = tree.tokens();
  for (std::uint32_t i = 0; i < tokens.size(); ++i) {
    const SyntaxToken token(&tree, i);
    const SyntaxNode parent = token.parent();
    const TextSize start = token.text_range().start;
    if (token.kind() == SyntaxKind::String) {
      const std::optional<SyntaxNode> access = parent.parent();
      if (access && access->kind() == SyntaxKind::BracketAccess && access->bracket_string_key()) {
        std::optional<ExprId> value;
        if (is_assignment_target(token) || (access->parent() && access->parent()->kind() == SyntaxKind::VariableList)) {
          if (const auto it = field_values.find(start); it != field_values.end()) value = it->second;
        }
        sites.push_back({start, value});
      }
      continue;
    }
    if (token.kind() != SyntaxKind::Name) continue;
    const SyntaxKind p = parent.kind();
    if (p != SyntaxKind::NameRef && p != SyntaxKind::DotAccess && p != SyntaxKind::MethodCall &&
        p != SyntaxKind::FunctionDefinition)
      continue;
    std::optional<ExprId> value;
    if (is_assignment_target(token)) {
      if (const auto it = field_values.find(start); it != field_values.end()) {
        value = it->second;
      } else if (p == SyntaxKind::NameRef || p == SyntaxKind::FunctionDefinition) {
        value = global_write_value(analysis, tree, start);
      }
    }
    sites.push_back({start, value});
  }
  std::sort(sites.begin(), sites.end(), [](const PathSite& a, const PathSite& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.value.has_value() != b.value.has_value()) return !a.value.has_value();
    return a.value < b.value;
  });
  return sites;
}

}  // namespace orvane::engine::analysis::queries
