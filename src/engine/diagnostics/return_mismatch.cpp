// Returned values against the declared return types. A value that is a subtype but not
// assignable is handed on as a possible field injection instead of being reported.
#include "engine/diagnostics/return_mismatch.hpp"

#include <algorithm>
#include <string>

#include "core/overload.hpp"
#include "engine/analysis/compatibility_checks.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrow_kind.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/return_statements.hpp"
#include "engine/diagnostics/type_relations.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FileAnalysis;
using analysis::Function;
using analysis::FunctionIndex;
using core::TypeKind;
using core::ValueType;

// Decides whether narrowing is worth asking for: only a nil or a literal `false` can be taken out
// by a nil or truthiness check. `string|false` passes, while a plain `false` that is not inside a
// union does not.
bool has_nil_or_false_member(const ValueType& type) {
  if (type.is(TypeKind::Nil)) return true;
  if (!type.is(TypeKind::Union)) return false;
  return std::any_of(type.members().begin(), type.members().end(), [](const ValueType& m) {
    return m.is(TypeKind::Nil) || m.is_boolean_literal(false);
  });
}

// Expects nil or a union, which the `admits_nil` test at the call ensures. `string|nil` keeps only
// `string`; a bare nil has nothing left and becomes the empty union.
ValueType without_nil_members(const ValueType& type) {
  if (type.is(TypeKind::Nil)) return ValueType::empty_union();
  std::vector<ValueType> kept;
  for (const ValueType& m : type.members())
    if (!m.is(TypeKind::Nil)) kept.push_back(m);
  return ValueType::union_of(std::move(kept));
}

std::string text_of(const FileAnalysis& file, const ValueType& type) {
  return analysis::queries::type_to_text(file, type, 1);
}

// Each return slot of the function is a symbol, and each version of that symbol is the value one
// return statement gives at that position. A statement returning two values is therefore checked
// twice, once through each slot.
void check_function_returns(const FileAnalysis& file, const syntax::SyntaxTree& tree, const Function& f,
                            std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) {
  // Built once per function and attached to each mismatch below; it stays empty when the function
  // has no definition node.
  std::vector<RelatedInfo> related;
  if (f.def_node.node_id)
    related.push_back(RelatedInfo{"Return type declared here", std::nullopt, f.def_node.start, f.def_node.end});

  for (const analysis::SymbolIndex ret : f.rets) {
    const analysis::Symbol& symbol = file.symbol(ret);
    const auto* slot = symbol.name.function_ret();
    if (!slot) continue;
    const std::uint64_t position = slot->index;
    for (const analysis::SymbolVersion& version : symbol.versions) {
      if (!version.source) continue;
      // A version may be recorded against a node that is absent or is no return statement; there
      // is then no value expression to mark.
      const std::optional<syntax::SyntaxNode> statement = recorded_node(tree, version.def.node_id);
      if (!statement || statement->kind() != syntax::SyntaxKind::ReturnStatement) continue;
      const std::vector<syntax::AstExpr> values = statement_expressions(*statement);
      // Also keeps `values.size() - 1` below from wrapping around on a bare `return`.
      if (values.empty()) continue;
      // Past the last expression, the last one stands for the values it adds.
      const syntax::AstExpr& marker = values[std::min<std::uint64_t>(position, values.size() - 1)];
      // For `return a, f()` and position 2, min(2, 1) picks index 1, so the range is that of
      // `f()`. Positions 1 and 2 then share one range, and the runner's deduplication keeps just
      // the first report of a code there.
      const syntax::TextRange range = analysis::ir::trimmed_node_range(marker.node());

      // Comes before the annotation lookup, because here any returned value is reported whatever
      // its type. Position 0 gives the count 1, position 1 the count 2.
      if (f.explicit_void_return) {
        push_diagnostic(codes::REDUNDANT_RETURN_VALUE, out,
                        "expected at most 0 return value(s) but got " + std::to_string(position + 1), range.start,
                        range.end);
        continue;
      }
      // Values beyond the declared list have no type to be compared with.
      if (position >= f.return_annotations.size()) continue;
      const ValueType& expected = f.return_annotations[position];
      const std::optional<ValueType> actual = expr_display_type(file, *version.source);
      if (!actual) continue;

      ValueType narrowed = *actual;
      // The flow state is looked up only for types it could change. It is taken at the returned
      // expression, so a check made earlier in the function can remove the nil.
      if (has_nil_or_false_member(narrowed)) {
        const std::uint8_t state = analysis::nil_check_state(file, *version.source, version.scope, range.start);
        narrowed = analysis::ir::apply_narrow_kind(state, std::move(narrowed));
      }
      // When a return-only overload allows nil at this position, nil is not held against the
      // value: `string|nil` is compared, and shown in the message, as `string`.
      const ValueType candidate = admits_nil(narrowed) && core::return_only_overload_may_return_nil(f, position)
                                      ? without_nil_members(narrowed)
                                      : narrowed;
      // Three outcomes: an assignable value is accepted, one that is not even a subtype is
      // reported, and a subtype that is not assignable falls through to the candidates.
      if (candidate.is_assignable_to(expected)) continue;
      if (!analysis::is_subtype(file, file.expr_type_memo, candidate, expected)) {
        std::string message =
            "expected return type `" + text_of(file, expected) + "`, got `" + text_of(file, candidate) + "`";
        append_mismatch_explanation(message, file, candidate, expected);
        push_diagnostic_with_related(codes::RETURN_MISMATCH, out, std::move(message), range.start, range.end,
                                     related);
        continue;
      }
      analysis::check_value_against_type(file, candidates, candidate, expected, range.start, range.end);
    }
  }
}

}  // namespace

void ReturnMismatch::check_types(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                 std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const {
  // This rule stands first in TYPE_RULES, and the runner passes the same `candidates` list on to
  // the type rules after it.
  for (std::size_t i = 0; i < file.functions.size(); ++i)
    check_function_returns(file, tree, file.function(FunctionIndex(i)), candidates, out);
}

// The rule is built on the first call and lives until the program ends, so callers may keep the
// reference.
const DiagnosticRule& rule_return_mismatch() {
  static const ReturnMismatch rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
