// The annotation metadata rule's second pass: the doc block of each function definition
// against the function the analysis built for it (repeated or unknown @param names,
// return annotations on constructors).
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/analysis/ir/node_comments.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/diagnostics/annotation_metadata.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FileAnalysis;
using analysis::Function;
using syntax::SyntaxKind;

bool is_placeholder(const analysis::DefNode& def) { return !def.node_id && def.start == 0 && def.end == 2; }

void push_plain(const DiagnosticCode& code, std::vector<Diagnostic>& out, std::string message, syntax::TextSize start,
                syntax::TextSize end) {
  out.push_back(Diagnostic{std::move(message), {}, code.code, start, end, SEVERITY_WARNING});
}

void check_params(const FileAnalysis& file, const Function& f, const syntax::SyntaxNode& node,
                  const annotations::AnnotationBlock& block, std::vector<Diagnostic>& out) {
  if (block.params.empty()) return;
  std::unordered_set<std::string> names;
  for (const analysis::SymbolIndex arg : f.args)
    if (const std::string* name = file.symbol(arg).name.text()) names.insert(*name);
  const syntax::TextSize start = node.text_range() ? node.text_range()->start : 0;
  const std::vector<analysis::ir::CommentLine> lines = analysis::ir::collect_node_comment_lines(node);
  std::unordered_set<std::string> seen;
  for (const annotations::ParamDoc& param : block.params) {
    syntax::TextSize from = start;
    syntax::TextSize to = start + 8;
    for (const analysis::ir::CommentLine& line : lines) {
      const bool tag = line.text.starts_with("---@param") || line.text.starts_with("--- @param");
      if (tag && line.text.find(param.name) != std::string::npos) {
        from = line.start;
        to = line.end;
        break;
      }
    }
    if (!seen.insert(param.name).second) {
      push_plain(codes::DUPLICATE_DOC_PARAM, out, "duplicate @param '" + param.name + "'", from, to);
      continue;
    }
    if (names.contains(param.name) || param.name == "self" || (param.name == "..." && f.is_vararg)) continue;
    push_plain(codes::UNDEFINED_DOC_PARAM, out,
               "@param '" + param.name + "' does not match any parameter in the function signature", from, to);
  }
}

}  // namespace

void check_function_docs(const FileAnalysis& file, const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out) {
  std::unordered_map<syntax::TextSize, std::size_t> by_start;
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const analysis::DefNode& def = file.functions[i].def_node;
    if (!is_placeholder(def)) by_start[def.start] = i;
  }
  if (by_start.empty()) return;
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    if (node.kind() != SyntaxKind::FunctionDefinition) continue;
    const std::optional<syntax::TextRange> range = node.text_range();
    const auto found = by_start.find(range ? range->start : 0);
    if (found == by_start.end()) continue;
    const Function& f = file.functions[found->second];
    const annotations::AnnotationBlock block = annotations::collect_annotation_block(node);
    check_params(file, f, node, block, out);
    if (f.constructor && !f.return_annotations.empty()) {
      const syntax::TextRange whole = range.value_or(syntax::TextRange{0, 0});
      push_plain(codes::CONSTRUCTOR_RETURN, out,
                 "@constructor method should not have return annotations (only @return self is allowed)", whole.start,
                 whole.end);
    }
  }
}

}  // namespace orvane::engine::diagnostics
