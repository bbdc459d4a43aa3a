// Recognisers of values and calls the global declaration scan names declarations by: literal
// kinds, the value behind `or`/`and`, callee paths with local aliases resolved, mixin lists,
// and which declaration an expression is the value of.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/scan_context.hpp"
#include "engine/annotations/scan_names.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// String (raw text, quotes kept), Boolean, Number (text, "-" prefixed for a negated literal)
// or Nil for a literal value; none for anything else.
std::optional<FieldValueKind> literal_value_kind(const syntax::AstExpr& expr);

// The right operand of `a or b` / `a and b`, repeatedly: `x or {}` gives `{}`.
syntax::AstExpr strip_and_or(const syntax::AstExpr& expr);

// A string literal's quote-trimmed text when it is not empty.
std::optional<std::string> string_argument_text(const syntax::AstExpr& expr);

struct CallValuePath {
  std::vector<std::string> path;
  std::optional<std::string> first_string_argument;
  friend bool operator==(const CallValuePath&, const CallValuePath&) = default;
};
// The callee path of a call as the scan records it: a chained `F("Lib"):New()` gives
// [Lib, New]; a local alias declared before the call is spliced in and the root name is
// canonicalised. The first argument's quote-trimmed text when it is a string literal.
CallValuePath call_value_path(const syntax::SyntaxNode& call, const ScanContext& context);
// The same, for a caller that already knows `has_call_outside_value_lists(call)`.
CallValuePath call_value_path(const syntax::SyntaxNode& call, const ScanContext& context,
                              bool call_outside_value_lists);
// The same for a call holding no call outside its value lists, from its callee's static path
// as read already; without `with_path` only the first string argument is read (the path is
// left empty), as for a callee the caller drops.
CallValuePath callee_value_path(const syntax::SyntaxNode& call, std::span<const std::string_view> callee,
                                const ScanContext& context, bool with_path);

// The mixins of `CreateFromMixins(A, B, ...)`: plain names, each replaced by the class its
// local holds; empty for any other callee path.
std::vector<std::string> mixin_names(const syntax::SyntaxNode& call, std::span<const std::string> callee_path,
                                     const NameMap<std::string>& local_classes);

// The statement whose only value the expression is (also as the right operand of `or`/`and`).
std::optional<syntax::Statement> sole_value_statement(const syntax::SyntaxNode& value);
// `local name = value`.
bool is_local_declared_value(const syntax::SyntaxNode& value, std::string_view name);
// `name = value` or `_G.name = value`.
bool is_global_assigned_value(const syntax::SyntaxNode& value, std::string_view name);

// Every local name declared by the node or below it.
NameSet collect_subtree_names(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::annotations
