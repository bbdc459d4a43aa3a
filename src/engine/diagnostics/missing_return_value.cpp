// Counts are counts of expressions: a trailing call or `...` may supply any number of
// values, so a statement ending in one is never short.
#include "engine/diagnostics/missing_return_value.hpp"

#include <algorithm>
#include <string>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/return_statements.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FileAnalysis;
using analysis::Function;
using analysis::FunctionIndex;
using core::TypeKind;
using syntax::AstExpr;

// A return-only overload with no returns at all also counts, since all_of holds for an empty list.
// One such overload lets the function return fewer values than annotated.
bool has_nil_overload(const Function& f) {
  return std::any_of(f.overloads.begin(), f.overloads.end(), [](const core::ResolvedOverload& o) {
    return o.is_return_only && std::all_of(o.returns.begin(), o.returns.end(),
                                           [](const core::ValueType& t) { return t.is(TypeKind::Nil); });
  });
}

void check_return_value_statement(const syntax::SyntaxNode& statement, const Function& f,
                                  std::vector<Diagnostic>& out) {
  // Leaving early on zero annotations also keeps the subtraction for a vararg return below from
  // wrapping around.
  const std::size_t annotated = f.return_annotations.size();
  if (annotated == 0) return;
  const std::vector<AstExpr> values = statement_expressions(statement);
  const std::size_t given = values.size();
  const bool tail = given > 0 && (values.back().kind() == AstExpr::Kind::Call ||
                                  values.back().kind() == AstExpr::Kind::VarArgs);
  // The vararg annotation demands no value: with `number, string, ...` annotated is 3 and fixed is
  // 2.
  const std::size_t fixed = f.has_vararg_return ? annotated - 1 : annotated;
  const syntax::TextRange range = analysis::ir::trimmed_node_range(statement);

  // Being short by count is not enough for a report: a nil overload or an open-ended last
  // expression excuses it. This test also keeps the iterator range below valid, as given is less
  // than fixed.
  if (given < fixed && !has_nil_overload(f) && !tail) {
    // Only the annotations left without a value are checked. For `number, string?`, `return 1`
    // leaves just `string?` and reports nothing, while a bare `return` leaves `number` too and
    // reports 2 expected, 0 given.
    const bool all_optional = std::all_of(f.return_annotations.begin() + given, f.return_annotations.begin() + fixed,
                                          [](const core::ValueType& t) { return admits_nil(t); });
    if (!all_optional) {
      // When everything left out admits nil, only a bare return is reported, under its own code; a
      // partly filled one passes.
      push_diagnostic(codes::MISSING_RETURN_VALUE, out,
                      "expected " + std::to_string(fixed) + " return value(s) but got " + std::to_string(given),
                      range.start, range.end);
    } else if (given == 0) {
      push_diagnostic(codes::IMPLICIT_NIL_RETURN, out,
                      "bare return implicitly returns nil for " + std::to_string(fixed) + " optional return value(s)",
                      range.start, range.end);
    }
  }
  // Here a trailing call is counted as one expression, so it can be the extra one. With one
  // annotation, `return 1, 2, 3` marks only the `2`, the first extra, though the message counts
  // all three. A vararg return accepts any surplus.
  if (annotated < given && !f.has_vararg_return) {
    const std::optional<syntax::TextRange> first_extra = values[annotated].node().text_range();
    push_diagnostic(codes::REDUNDANT_RETURN_VALUE, out,
                    "expected at most " + std::to_string(annotated) + " return value(s) but got " +
                        std::to_string(given),
                    first_extra ? first_extra->start : 0, first_extra ? first_extra->end : 0);
  }
}

}  // namespace

void MissingReturnValue::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                    std::vector<Diagnostic>& out) const {
  // Maps each definition's start offset to its function, so that a return statement can be traced
  // to its owner. Functions without a syntax node are left out, and try_emplace keeps the first
  // function for a repeated offset.
  analysis::OffsetMap<FunctionIndex> by_start;
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const Function& f = file.function(FunctionIndex(i));
    if (f.def_node.node_id) by_start.try_emplace(f.def_node.start, FunctionIndex(i));
  }
  // Without any function no return can have an owner, so the node index is not requested.
  if (by_start.empty()) return;
  const std::shared_ptr<const NodesByKind> by_kind = nodes_by_kind(tree);
  for (const std::uint32_t index : by_kind->of(syntax::SyntaxKind::ReturnStatement)) {
    const syntax::SyntaxNode node(&tree, index);
    const std::optional<FunctionIndex> owner = analysis::enclosing_function_of_node(tree, node.index(), by_start);
    // A return outside every recorded function, such as one at the top level of the file, has no
    // annotations to be measured against.
    if (!owner) continue;
    check_return_value_statement(node, file.function(*owner), out);
  }
}

const DiagnosticRule& rule_missing_return_value() {
  static const MissingReturnValue rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
