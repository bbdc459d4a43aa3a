// The annotation metadata rule's second pass: the doc block of each function definition
// against the function the analysis built for it (repeated or unknown @param names,
// return annotations on constructors, methods that name their class instead of `self`).
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/few_set.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/name_set.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/diagnostics/annotation_metadata.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_annotation_blocks.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/shared_comment_lines.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FileAnalysis;
using analysis::Function;
using syntax::SyntaxKind;

bool is_placeholder(const analysis::DefNode& def) { return !def.node_id && def.start == 0 && def.end == 2; }

// Borrowed names in a short list, in a set past it: a function names a few parameters,
// and hashing each name cost more than comparing it with the others.
using FewNames = core::FewSet<std::string_view, 16, analysis::NameSet>;

void push_plain(const DiagnosticCode& code, std::vector<Diagnostic>& out, std::string message, syntax::TextSize start,
                syntax::TextSize end) {
  out.push_back(Diagnostic{std::move(message), {}, code.code, start, end, SEVERITY_WARNING});
}

void check_params(const FileAnalysis& file, const Function& f, const syntax::SyntaxNode& node,
                  const annotations::AnnotationBlock& block, std::vector<Diagnostic>& out) {
  if (block.params.empty()) return;
  // Views of the symbols' and the block's own names, which outlive the sets.
  FewNames names;
  for (const analysis::SymbolIndex arg : f.args)
    if (const std::string* name = file.symbol(arg).name.text()) names.insert(*name);
  const syntax::TextSize start = node.text_range() ? node.text_range()->start : 0;
  const std::shared_ptr<const CommentLines> lines = comment_lines_above(node);
  FewNames seen;
  for (const annotations::ParamDoc& param : block.params) {
    syntax::TextSize from = start;
    syntax::TextSize to = start + 8;
    for (const analysis::ir::CommentLine& line : *lines) {
      const bool tag = line.text.starts_with("---@param") || line.text.starts_with("--- @param");
      if (tag && line.text.find(param.name) != std::string::npos) {
        from = line.start;
        to = line.end;
        break;
      }
    }
    if (!seen.insert(param.name)) {
      push_plain(codes::DUPLICATE_DOC_PARAM, out, "duplicate @param '" + param.name + "'", from, to);
      continue;
    }
    if (names.contains(param.name) || param.name == "self" || (param.name == "..." && f.is_vararg)) continue;
    push_plain(codes::UNDEFINED_DOC_PARAM, out,
               "@param '" + param.name + "' does not match any parameter in the function signature", from, to);
  }
}

// Whether some `@return` type of the block is the simple type named `name`.
bool returns_class_named(const annotations::AnnotationBlock& block, const std::string& name) {
  for (const annotations::AnnotationType& type : block.return_types)
    if (const std::string* text = type.simple_text(); text && *text == name) return true;
  return false;
}

// Whether a return statement of the definition's own body gives `self` first. Returns of
// nested functions do not count, nor do any when the definition itself is nested.
bool returns_self_first(const syntax::SyntaxNode& definition) {
  const std::optional<syntax::SyntaxNode> body = definition.child_node_of_kind(SyntaxKind::Block);
  if (!body) return false;
  for (const syntax::SyntaxNode node : body->descendant_nodes()) {
    if (node.kind() != SyntaxKind::ReturnStatement) continue;
    bool own = true;
    for (std::optional<syntax::SyntaxNode> up = node.parent(); own && up; up = up->parent())
      own = up->kind() != SyntaxKind::FunctionDefinition || up->index() == definition.index();
    if (!own) continue;
    const std::optional<syntax::SyntaxNode> values = node.child_node_of_kind(SyntaxKind::ExpressionList);
    if (!values) continue;
    for (const syntax::SyntaxElement& child : values->children()) {
      if (!child.is_node()) continue;
      const syntax::SyntaxNode first = child.as_node();
      if (first.kind() == SyntaxKind::NameRef && first.text() == "self") return true;
      break;
    }
  }
  return false;
}

// A method that returns its receiver but names its class where `self` belongs.
void check_class_name_returns(const FileAnalysis& file, std::size_t index, const syntax::SyntaxNode& node,
                              const annotations::AnnotationBlock& block, std::vector<Diagnostic>& out) {
  const auto owner = file.ir.method_owner_names.find(analysis::FunctionIndex(index));
  if (owner == file.ir.method_owner_names.end() || !returns_class_named(block, owner->second)) return;
  const syntax::TextRange whole = node.text_range().value_or(syntax::TextRange{0, 0});
  if (file.functions[index].builds_field) {
    push_plain(codes::BUILDS_FIELD_NOT_SELF, out,
               "@builds-field method returns '" + owner->second +
                   "' instead of 'self'; builder pattern will not track accumulated fields",
               whole.start, whole.end);
    return;
  }
  if (!returns_self_first(node)) return;
  push_diagnostic(codes::RETURN_SELF_CLASS_NAME, out,
                  "Method returns '" + owner->second +
                      "' instead of 'self'; use '@return self' for methods that return the receiver",
                  whole.start, whole.end);
}

}  // namespace

void check_function_docs(const FileAnalysis& file, const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out) {
  // (start, function) sorted by start, the last function of a start kept: a sorted list
  // answers as a map keyed by start that each later function overwrites.
  std::vector<std::pair<syntax::TextSize, std::size_t>> by_start;
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const analysis::DefNode& def = file.functions[i].def_node;
    if (!is_placeholder(def)) by_start.emplace_back(def.start, i);
  }
  if (by_start.empty()) return;
  std::stable_sort(by_start.begin(), by_start.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < by_start.size(); ++i) {
      if (i + 1 < by_start.size() && by_start[i + 1].first == by_start[i].first) continue;
      by_start[kept++] = by_start[i];
    }
    by_start.resize(kept);
  }
  const auto function_at = [&](syntax::TextSize start) -> std::optional<std::size_t> {
    const auto it = std::lower_bound(by_start.begin(), by_start.end(), start,
                                     [](const auto& entry, syntax::TextSize at) { return entry.first < at; });
    if (it == by_start.end() || it->first != start) return std::nullopt;
    return it->second;
  };
  const std::shared_ptr<const NodesByKind> by_kind = nodes_by_kind(tree);
  for (const std::uint32_t index : by_kind->of(SyntaxKind::FunctionDefinition)) {
    const syntax::SyntaxNode node(&tree, index);
    const std::optional<syntax::TextRange> range = node.text_range();
    const std::optional<std::size_t> found = function_at(range ? range->start : 0);
    if (!found) continue;
    const Function& f = file.functions[*found];
    const std::shared_ptr<const annotations::AnnotationBlock> shared_block = annotation_block_of(node);
    const annotations::AnnotationBlock& block = *shared_block;
    check_params(file, f, node, block, out);
    const bool constructor = f.constructor || file.ir.constructor_methods.contains(analysis::FunctionIndex(*found));
    if (constructor && !f.return_annotations.empty()) {
      const syntax::TextRange whole = range.value_or(syntax::TextRange{0, 0});
      push_plain(codes::CONSTRUCTOR_RETURN, out,
                 "@constructor method should not have return annotations (only @return self is allowed)", whole.start,
                 whole.end);
    }
    check_class_name_returns(file, *found, node, block, out);
  }
}

}  // namespace orvane::engine::diagnostics
