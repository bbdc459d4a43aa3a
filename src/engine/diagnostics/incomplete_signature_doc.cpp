// Asks a partly documented function for the rest of its `@param` and `@return` lines.
#include "engine/diagnostics/incomplete_signature_doc.hpp"

#include <string>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/signature_doc.hpp"

namespace orvane::engine::diagnostics {

namespace {

// An annotation that is not simple text counts as documentation, and so does any non-empty text;
// an empty text marks a parameter without one. With texts `""` and `"string"`, the second makes
// the function partly documented.
bool documented_in_part(const analysis::Function& function) {
  for (const auto& annotation : function.param_annotations) {
    const std::string* text = annotation.simple_text();
    if (!text || !text->empty()) return true;
  }
  return function.vararg_annotation.has_value() || return_documented(function);
}

}  // namespace

void IncompleteSignatureDoc::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                        std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  const std::shared_ptr<const SignatureDocs> docs = signature_docs(file, tree);
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const analysis::Function& function = file.functions[i];
    // `of_function` runs parallel to `file.functions`, so both are read with the same index. A
    // function without an entry is skipped.
    const std::optional<SignatureDoc>& doc = docs->of_function[i];
    if (!doc || !documented_in_part(function)) continue;
    for (std::size_t p = 0; p < doc->parameters.size(); ++p) {
      // The answer has three states: none ends the parameter loop, false moves on to the next
      // parameter, and true reports this one. The break leaves only this loop, so the vararg and
      // return checks below still run.
      const auto missing = parameter_undocumented(function, *doc, p);
      if (!missing) break;
      if (!*missing) continue;
      const SignatureParameter& param = doc->parameters[p];
      push_diagnostic(codes::INCOMPLETE_SIGNATURE_DOC, out,
                      "parameter '" + std::string(param.name) + "' has no '@param' annotation", param.range.start,
                      param.range.end);
    }
    if (doc->vararg && !function.vararg_annotation) {
      push_diagnostic(codes::INCOMPLETE_SIGNATURE_DOC, out, "parameter '...' has no '@param' annotation",
                      doc->vararg->start, doc->vararg->end);
    }
    // The body is examined last, only when no return is documented and a body exists. The report
    // goes on the function's keyword, since the missing line has no range of its own.
    if (!return_documented(function) && doc->body && function_body_returns_value(tree, doc->definition, *doc->body)) {
      push_diagnostic(codes::INCOMPLETE_SIGNATURE_DOC, out, "function returns a value but has no '@return' annotation",
                      doc->keyword_range.start, doc->keyword_range.end);
    }
  }
}

const DiagnosticRule& rule_incomplete_signature_doc() {
  static const IncompleteSignatureDoc rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
