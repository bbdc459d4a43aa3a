// Reading a function definition for the signature-documentation rules.
#include "engine/diagnostics/signature_doc.hpp"

#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Only a `Simple` type with no text counts as empty: for any other form the cast gives null, so it
// counts as written.
bool is_empty_annotation(const annotations::AnnotationType& type) {
  const auto* simple = type.as<annotations::ty::Simple>();
  return simple && simple->text.empty();
}

// A name that has no text gives null here and is not `self`.
bool is_self(const analysis::Symbol& symbol) {
  const std::string* text = symbol.name.text();
  return text && *text == "self";
}

}  // namespace

std::optional<SignatureDoc> read_signature_doc(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               const analysis::Function& function) {
  (void)file;
  if (!function.def_node.node_id) return std::nullopt;
  const std::uint32_t index = static_cast<std::uint32_t>(function.def_node.node_id->value());
  // The id is checked against this tree's node table first, because the node built next is read by
  // that index.
  if (index >= tree.nodes().size()) return std::nullopt;
  const SyntaxNode definition(&tree, index);
  if (definition.kind() != SyntaxKind::FunctionDefinition) return std::nullopt;
  const auto list = definition.child_node_of_kind(SyntaxKind::ParameterList);
  if (!list) return std::nullopt;
  // The result keeps nodes that point into `tree`, so it must not outlive the tree.
  SignatureDoc doc{definition, {}, std::nullopt, definition.child_node_of_kind(SyntaxKind::Block), {}, 0};
  for (const syntax::SyntaxElement& child : list->children()) {
    if (!child.is_token()) continue;
    const syntax::SyntaxToken token = child.as_token();
    // Names are added in list order, which `parameter_undocumented` relies on to match them with
    // `args` by position; `...` is kept apart and takes no index.
    if (token.kind() == SyntaxKind::Parameter) doc.parameters.push_back({token.text(), token.text_range()});
    if (token.kind() == SyntaxKind::ParameterVarArgs) doc.vararg = token.text_range();
  }
  if (auto keyword = definition.child_token_of_kind(SyntaxKind::FunctionKeyword)) {
    doc.keyword_range = keyword->text_range();
  } else {
    doc.keyword_range = definition.text_range().value_or(syntax::TextRange{0, 0});
  }
  // With `args` of self, a, b and the written names a, b, 3 == 2 + 1 and the offset is 1. A
  // written `self` is in both lists, so the counts match and the offset stays 0. The size test
  // comes first and ensures `front()` has an element.
  if (function.args.size() == doc.parameters.size() + 1 && is_self(file.symbol(function.args.front()))) {
    doc.self_offset = 1;
  }
  return doc;
}

std::shared_ptr<const SignatureDocs> signature_docs(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree) {
  // The memo goes by `file` alone, so calls within one pass must give the same tree.
  return SharedSignatureDocs::shared(file, [&tree](const analysis::FileAnalysis& f) {
    auto docs = std::make_shared<SignatureDocs>();
    docs->of_function.reserve(f.functions.size());
    // A function without a reading still gets an empty entry, which keeps the positions equal to
    // the function indices.
    for (std::size_t i = 0; i < f.functions.size(); ++i)
      docs->of_function.push_back(read_signature_doc(f, tree, f.functions[i]));
    return std::shared_ptr<const SignatureDocs>(std::move(docs));
  });
}

std::optional<bool> parameter_undocumented(const analysis::Function& function, const SignatureDoc& doc,
                                           std::size_t index) {
  // With an offset of 1, named parameter 0 reads slot 1; with three `args`, index 2 gives slot 3
  // and no answer.
  const std::size_t position = index + doc.self_offset;
  if (position >= function.args.size()) return std::nullopt;
  return position >= function.param_annotations.size() || is_empty_annotation(function.param_annotations[position]);
}

bool return_documented(const analysis::Function& function) {
  return !function.return_annotations.empty() || !function.return_annotations_raw.empty() || function.returns_self ||
         function.returns_built;
}

bool function_body_returns_value(const syntax::SyntaxTree& tree, const SyntaxNode& definition, const SyntaxNode& body) {
  for (const SyntaxNode& node : body.descendant_nodes()) {
    if (node.kind() != SyntaxKind::ReturnStatement) continue;
    const auto values = node.child_node_of_kind(SyntaxKind::ExpressionList);
    // A bare `return` has no expression node, so it does not count.
    bool has_value = false;
    if (values) {
      for (const syntax::SyntaxElement& child : values->children()) has_value = has_value || child.is_node();
    }
    if (!has_value) continue;
    // The nearest enclosing definition owns the return: one inside a nested definition stops
    // there, its index differs, and the search goes on.
    std::optional<SyntaxNode> up = node.parent();
    while (up && up->kind() != SyntaxKind::FunctionDefinition) up = up->parent();
    if (up && up->index() == definition.index()) return true;
  }
  (void)tree;
  return false;
}

}  // namespace orvane::engine::diagnostics
