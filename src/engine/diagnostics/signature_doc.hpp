// What the two signature-documentation rules read of one function: its definition's
// parameters, their annotation positions, and whether its body returns a value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/pass_memo.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

struct SignatureParameter {
  std::string_view name;
  syntax::TextRange range;
};

struct SignatureDoc {
  syntax::SyntaxNode definition;
  std::vector<SignatureParameter> parameters;
  std::optional<syntax::TextRange> vararg;
  std::optional<syntax::SyntaxNode> body;
  // The `function` keyword, else the definition node's range (0..0 without tokens).
  syntax::TextRange keyword_range;
  // 1 when an implicit `self` precedes the named parameters.
  std::size_t self_offset = 0;
};

// None when the function has no definition node, the node is no function definition,
// or it has no parameter list.
std::optional<SignatureDoc> read_signature_doc(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               const analysis::Function& function);

// Every function's reading, by its index in the file's functions.
struct SignatureDocs {
  std::vector<std::optional<SignatureDoc>> of_function;
};

// While alive, the calls on this thread for `file` share one reading of its functions (the
// runner opens one per pass over the file and its tree, so both rules read each definition
// once between them).
using SharedSignatureDocs =
    PassMemo<struct SignatureDocsTag, std::shared_ptr<const SignatureDocs>, analysis::FileAnalysis>;

std::shared_ptr<const SignatureDocs> signature_docs(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree);

// Named parameter `index` has no `@param`: its annotation slot is absent or empty.
// Answers none once the slot lies past the function's parameter count (the scan stops).
std::optional<bool> parameter_undocumented(const analysis::Function& function, const SignatureDoc& doc,
                                           std::size_t index);

// A return annotation, or `@return self`, or a built-class return.
bool return_documented(const analysis::Function& function);

// Some `return` with values belongs to this definition rather than a nested function.
bool function_body_returns_value(const syntax::SyntaxTree& tree, const syntax::SyntaxNode& definition,
                                 const syntax::SyntaxNode& body);

}  // namespace orvane::engine::diagnostics
