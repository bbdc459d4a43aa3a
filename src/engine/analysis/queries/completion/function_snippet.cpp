// The skeleton documents what the analysis inferred, so accepting it writes the types down.
#include "engine/analysis/queries/completion/function_snippet.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/completion/doc_block_scan.hpp"
#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Builds one completion item that documents the function below a doc comment. The entry point
// rejects a comment block that already carries function tags, then maps the syntax node below the
// comment to its analysed function by start offset. Parameters and inferred returns are collected
// separately and written as lines of a single insert text, with numbered tab stops when snippets
// are allowed. A lookup that finds nothing ends the attempt with no item.
struct SkeletonParam {
  std::string name;
  std::optional<std::string> type;
};

bool block_documents_function(const syntax::SyntaxTree& tree, std::uint32_t comment) {
  bool documented = false;
  for_each_doc_line_above(tree, comment, [&](std::string_view text) {
    const std::string_view tag = doc_tag_word(text);
    if (tag == "param" || tag == "return" || tag == "generic" || tag == "overload") documented = true;
  });
  return documented;
}

// The syntax node and the analysed function are joined by start offset alone, so the first
// definition that starts there wins. Definitions without a node id are skipped, whatever their
// start says.
std::optional<FunctionIndex> own_function_at(const FileAnalysis& file, syntax::TextSize start) {
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const DefNode& def = file.functions[i].def_node;
    if (def.node_id && def.start == start) return FunctionIndex(i);
  }
  return std::nullopt;
}

std::vector<SkeletonParam> skeleton_params(const FileAnalysis& file, const Function& function) {
  std::vector<SkeletonParam> out;
  for (std::size_t i = 0; i < function.args.size(); ++i) {
    const Symbol& symbol = file.symbol(function.args[i]);
    const std::string* name = symbol.name.text();
    // Only a leading `self` is dropped; a parameter of that name in a later position keeps its
    // line.
    if (i == 0 && name != nullptr && *name == "self") continue;
    if (name == nullptr) continue;
    // A parameter named twice reads the symbol's next version.
    std::size_t version = 0;
    // Counts the earlier parameters that share this symbol. For `(_, _)` the first reads version 0
    // and the second version 1; a version the symbol lacks leaves the type unset.
    for (std::size_t j = 0; j < i; ++j) version += function.args[j] == function.args[i] ? 1 : 0;
    SkeletonParam param{*name, std::nullopt};
    if (version < symbol.versions.size()) {
      const std::optional<core::ValueType>& type = symbol.versions[version].resolved;
      // Any and Nil count as nothing learned: the type stays empty and is later written as "any".
      if (type && !type->is(core::TypeKind::Any) && !type->is(core::TypeKind::Nil))
        param.type = type_to_text(file, *type, 1);
    }
    out.push_back(std::move(param));
  }
  return out;
}

std::vector<std::string> skeleton_returns(const FileAnalysis& file, FunctionIndex id, const Function& function) {
  // A return that is already declared gets no line, so such a function needs at least one
  // parameter to be offered the item.
  if (!function.return_annotations.empty() || function.returns_self || function.explicit_void_return) return {};
  std::vector<std::string> out;
  for (std::string& text : function_signature_text(file, id, 1)) {
    if (text != "?") out.push_back(std::move(text));
  }
  return out;
}

}  // namespace

std::optional<CompletionItem> annotate_function_snippet(const FileAnalysis& file, const syntax::SyntaxToken& comment,
                                                        bool snippets) {
  const syntax::SyntaxTree& tree = comment.tree();
  if (block_documents_function(tree, comment.index())) return std::nullopt;
  const std::optional<syntax::SyntaxNode> node = function_below_comment(tree, comment.index());
  if (!node) return std::nullopt;
  const std::optional<syntax::TextRange> range = node->text_range();
  if (!range) return std::nullopt;
  const std::optional<FunctionIndex> id = own_function_at(file, range->start);
  if (!id) return std::nullopt;
  const Function& function = file.function(*id);
  const std::vector<SkeletonParam> params = skeleton_params(file, function);
  const std::vector<std::string> returns = skeleton_returns(file, *id, function);
  if (params.empty() && returns.empty()) return std::nullopt;

  std::vector<std::string> lines;
  std::size_t stop = 1;
  lines.push_back(snippets ? "---${1:TODO}" : "--- TODO");
  // Stop 1 belongs to the summary line, so parameters count from 2. With snippets, `(a, b)` and
  // one return give a stop 2, b stop 3 and the return stop 4.
  ++stop;
  for (const SkeletonParam& param : params) {
    const std::string type = param.type.value_or("any");
    if (snippets) {
      lines.push_back("---@param " + param.name + " ${" + std::to_string(stop++) + ":" + type + "}");
    } else {
      lines.push_back("---@param " + param.name + " " + type);
    }
  }
  for (const std::string& type : returns) {
    lines.push_back(snippets ? "---@return ${" + std::to_string(stop++) + ":" + type + "}" : "---@return " + type);
  }
  std::string insert;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) insert += '\n';
    insert += lines[i];
  }
  std::string detail;
  if (!params.empty()) {
    detail = std::to_string(params.size()) + (returns.empty() ? " @param(s)" : " @param(s), @return");
  } else {
    detail = "@return ";
    for (std::size_t i = 0; i < returns.size(); ++i) detail += (i > 0 ? ", " : "") + returns[i];
  }

  CompletionItem item;
  item.label = "Annotate function";
  item.kind = CompletionItemKind::Snippet;
  item.detail = std::move(detail);
  // A bare "0" is a prefix of the "0name" texts of local names, so bytewise it lists ahead of
  // them.
  item.sort_text = "0";
  // Starts with the dashes because the replaced range does; the label alone would not match the
  // text typed there.
  item.filter_text = "---@Annotate function";
  item.insert_text = std::move(insert);
  if (snippets) item.insert_text_format = InsertTextFormat::Snippet;
  CompletionData data;
  // The inserted lines bring their own dashes, so the replacement covers the comment from its
  // first character; starting later would double them.
  data.replace_start = comment.text_range().start;
  item.data = data;
  return item;
}

}  // namespace orvane::engine::analysis::queries
