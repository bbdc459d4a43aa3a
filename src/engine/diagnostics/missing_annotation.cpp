// Asks global functions for a `@param` per parameter and a `@return` when they return a value.
#include "engine/diagnostics/missing_annotation.hpp"

#include <optional>
#include <string>

#include "engine/analysis/names.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/scanned_functions.hpp"
#include "engine/diagnostics/signature_doc.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// The definition's static name: its segment count and, for a single segment, the name.
struct DefinitionName {
  std::size_t segments = 0;
  std::string_view single;
};

std::optional<DefinitionName> definition_name(const SyntaxNode& definition) {
  if (auto path = definition.child_node_of_kind(SyntaxKind::DotAccess)) {
    DefinitionName name;
    for (const syntax::SyntaxElement& child : path->children()) {
      if (child.is_token() && child.kind() == SyntaxKind::Name) ++name.segments;
    }
    if (name.segments == 0) return std::nullopt;
    return name;
  }
  if (auto token = definition.child_token_of_kind(SyntaxKind::Name)) return DefinitionName{1, token->text()};
  return std::nullopt;
}

// A name bound in this file by a declaration (a local, a parameter) is not a global function.
bool bound_by_file_declaration(const analysis::FileAnalysis& file, const analysis::Function& function,
                               std::string_view name) {
  analysis::ScopeIndex scope(0);
  if (function.scope.value() < file.scopes.size()) {
    if (auto parent = file.scope(function.scope).parent) scope = *parent;
  }
  if (file.scopes.size() == 0) return false;
  const auto symbol = analysis::lookup_name(file, analysis::SymbolNameRef::name(name), scope);
  // The file's own globals are symbols too: only locals and parameters count as bound here.
  if (!symbol || symbol->is_global() || !file.local_symbols.contains(*symbol)) return false;
  const auto& versions = file.symbol(*symbol).versions;
  return !versions.empty() && versions.front().def.node_id.has_value();
}

}  // namespace

void MissingAnnotation::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                   std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  // The scan runs once, and only for a dotted or method name that would get a diagnostic:
  // it decides nothing about a fully documented definition.
  std::optional<ScannedFunctions> scanned;
  std::vector<Diagnostic> found;
  const std::shared_ptr<const SignatureDocs> docs = signature_docs(file, tree);
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const analysis::Function& function = file.functions[i];
    const std::optional<SignatureDoc>& doc = docs->of_function[i];
    if (!doc || doc->definition.child_token_of_kind(SyntaxKind::LocalKeyword)) continue;
    const auto name = definition_name(doc->definition);
    if (!name) continue;
    if (name->segments == 1 && bound_by_file_declaration(file, function, name->single)) continue;
    found.clear();
    for (std::size_t p = 0; p < doc->parameters.size(); ++p) {
      const SignatureParameter& param = doc->parameters[p];
      if (param.name == "self" || param.name == "_") continue;
      const auto missing = parameter_undocumented(function, *doc, p);
      if (!missing) break;
      if (!*missing) continue;
      push_diagnostic(codes::MISSING_PARAM_ANNOTATION, found,
                      "parameter `" + std::string(param.name) + "` has no `@param` annotation", param.range.start,
                      param.range.end);
    }
    if (doc->vararg && !function.vararg_annotation) {
      push_diagnostic(codes::MISSING_PARAM_ANNOTATION, found, "vararg `...` has no `@param ...` annotation",
                      doc->vararg->start, doc->vararg->end);
    }
    if (!return_documented(function) && doc->body && function_body_returns_value(tree, doc->definition, *doc->body)) {
      push_diagnostic(codes::MISSING_RETURN_ANNOTATION, found, "function returns a value but has no `@return` annotation",
                      doc->keyword_range.start, doc->keyword_range.end);
    }
    if (found.empty()) continue;
    if (name->segments != 1) {
      // Only the ranges are read, so the records need no source path.
      if (!scanned) scanned.emplace(annotations::run_scan_globals_default(tree, 0, std::nullopt));
      if (!scanned->records(doc->definition)) continue;
    }
    for (Diagnostic& d : found) out.push_back(std::move(d));
  }
}

const DiagnosticRule& rule_missing_annotation() {
  static const MissingAnnotation rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
