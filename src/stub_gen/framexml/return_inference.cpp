// Signatures read off one analysed UI-source file: its global functions from the root
// scope, the methods of utility tables from their function statements.
#include "stub_gen/framexml/return_inference.hpp"

#include "stub_gen/framexml/inferred_signature.hpp"
#include "stub_gen/framexml/ui_lua_analysis.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::stub_gen {

namespace {

namespace analysis = engine::analysis;

void add_global_function_rows(const analysis::FileAnalysis& data, const NameSet& wanted, SignatureRows& rows) {
  // Scope 0 is the file's root scope. Its caller makes sure that it exists.
  for (const auto& [key, symbol_id] : data.scopes[0].symbols) {
    const std::string* name = key.text();
    if (!name || !wanted.contains(*name) || symbol_id.is_global()) continue;
    const analysis::model::Symbol& symbol = data.symbol(symbol_id);
    // The first version of the symbol is the one read, so a name assigned again later in the file
    // is judged by its first value.
    if (symbol.versions.empty() || !symbol.versions.front().resolved) continue;
    const core::ValueType& type = *symbol.versions.front().resolved;
    // Each test guards the next: the index is dereferenced only after it is known to exist, and
    // global indexes are passed over because the function is looked up in this file's analysis.
    if (!type.is(core::TypeKind::Function) || !type.function_index() || type.function_index()->is_global()) continue;
    if (auto signature = infer_function_signature(data, *type.function_index(), std::nullopt))
      rows.emplace_back(*name, std::move(*signature));
  }
}

// Works from function statements and not from scopes, since a method such as `function A.B.c()` is
// named by a path and not by a root symbol.
void add_utility_method_rows(const analysis::FileAnalysis& data, const NameSet& utility_tables, SignatureRows& rows) {
  std::vector<std::string> path;
  for (std::size_t i = 0; i < data.functions.size(); ++i) {
    const analysis::model::Function& function = data.functions[i];
    if (!function.def_node.node_id || !data.tree) continue;
    const syntax::SyntaxNode node(data.tree.get(), function.def_node.node_id->value());
    if (node.kind() != syntax::SyntaxKind::FunctionDefinition) continue;
    const std::optional<syntax::SyntaxNode> name_node = node.first_var_child();
    if (!name_node) continue;
    path.clear();
    name_node->static_path_segments(path);
    // A path of one segment is a plain function and belongs to the other pass. Just the first
    // segment has to be a wanted table, so with A wanted, A.B.c is taken as well.
    if (path.size() < 2 || !utility_tables.contains(path.front())) continue;
    std::string owner = path.front();
    // Stops before the last segment: the path A, B, c gives the owner "A.B" and, below, the row
    // name "A.B.c", or "A.B:c" for a colon definition.
    for (std::size_t s = 1; s + 1 < path.size(); ++s) owner += "." + path[s];
    const bool method = name_node->is_method_syntax();
    // The owner is offered as a class for dot definitions alone. The view points at `owner`, which
    // outlives the call.
    auto signature = infer_function_signature(data, analysis::model::FunctionIndex(i),
                                              method ? std::nullopt : std::optional<std::string_view>(owner));
    if (!signature) continue;
    // The colon already declares `self`: written out again it would shift every argument.
    if (method && !signature->params.empty() && signature->params.front() == "self")
      signature->params.erase(signature->params.begin());
    // A file that defines a method twice yields two rows of one name in function order, and the
    // fold over the files lets the later one win.
    rows.emplace_back(owner + (method ? ":" : ".") + path.back(), std::move(*signature));
  }
}

}  // namespace

SignatureRows infer_text_return_signatures(const ReturnInferenceContext& context, std::string_view text) {
  // The prefilter looks at the raw text, so a file without a matching line costs one regex search
  // and no analysis.
  if (!context.definition_prefilter.find(text)) return {};
  const analysis::FileAnalysis data =
      analyse_ui_lua(comment_out_assignment_lines(text, context.dotted_assignment), context.store);
  SignatureRows rows;
  // The global pass reads scope 0 without a test of its own, so an analysis with no scopes must
  // stop here.
  if (data.scopes.size() == 0) return rows;
  if (!context.global_functions.empty()) add_global_function_rows(data, context.global_functions, rows);
  if (!context.utility_tables.empty()) add_utility_method_rows(data, context.utility_tables, rows);
  return rows;
}

SignatureRows infer_file_return_signatures(const ReturnInferenceContext& context, const std::filesystem::path& path) {
  const std::optional<std::string> text = read_ui_lua_source(path);
  if (!text) return {};
  return infer_text_return_signatures(context, *text);
}

}  // namespace orvane::stub_gen
