// Lua-expression string arguments: every name must be a field of an environment table,
// and the expression's type must fit the declared result.
#include "engine/diagnostics/undefined_field_expression.hpp"

#include <algorithm>
#include <string>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/snippet_typing.hpp"
#include "engine/analysis/string_content_offset.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"
#include "syntax/parser.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

using analysis::Expr;
using analysis::ExprId;
using analysis::TableIndex;
using core::TypeKind;
using core::ValueType;

namespace {

// The text the parsed chunk starts with before the argument's code.
constexpr std::string_view kReturnPrefix = "return ";

// Joins the table names for the message in environment order, with "?" for a table that has no
// name: a table named Env followed by a nameless one gives "Env & ?".
std::string table_names(const analysis::FileAnalysis& file, const std::vector<TableIndex>& tables) {
  std::string out;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (i > 0) out += " & ";
    const std::optional<std::string>& name = file.table(tables[i]).name;
    out += name ? *name : "?";
  }
  return out;
}

bool found_in_any(const analysis::FileAnalysis& file, const std::vector<TableIndex>& tables, std::string_view name) {
  // True at the first table that has the field. An empty table list gives false, so every name in
  // such an expression counts as undefined.
  return std::ranges::any_of(tables, [&](TableIndex t) { return analysis::find_field(file, t, name) != nullptr; });
}

}  // namespace

std::optional<ValueType> expression_field_type(const analysis::FileAnalysis& file,
                                               const std::vector<TableIndex>& environments, std::string_view name) {
  // Order matters: the first table that has the field settles the type, and a field of the same
  // name in a later table is not consulted. A name that no table has gives nullopt.
  for (const TableIndex t : environments) {
    const analysis::FieldInfo* field = analysis::find_field(file, t, name);
    if (!field) continue;
    if (field->ty) return field->ty;
    return analysis::queries::expr_display_type(file, field->value_expr);
  }
  return std::nullopt;
}

bool expression_type_compatible(const ValueType& got, const ValueType& expected) {
  // Tested before the unions, so `any` on either side fits whatever the other is, including as a
  // single member of a union reached by the recursion below.
  if (got.is(TypeKind::Any) || expected.is(TypeKind::Any)) return true;
  // The value's union is split before the expected one: each member it may yield must fit. With
  // string|number on both sides, string finds its match and then number finds its own. Splitting
  // the expected side first would ask one expected member to take the whole union, and that would
  // fail.
  if (got.is(TypeKind::Union))
    return std::ranges::all_of(got.members(), [&](const ValueType& m) { return expression_type_compatible(m, expected); });
  if (expected.is(TypeKind::Union))
    return std::ranges::any_of(expected.members(), [&](const ValueType& m) { return expression_type_compatible(got, m); });
  switch (expected.kind()) {
    case TypeKind::OpaqueAlias:
      // Aliases match by name as well as by content: the same inner type under another alias name
      // does not fit, nor does the bare inner type.
      return got.is(TypeKind::OpaqueAlias) && got.text() == expected.text() &&
             expression_type_compatible(got.inner(), expected.inner());
    case TypeKind::Secret:
      // Only the expected side is unwrapped, so a plain value of the inner type is accepted.
      return expression_type_compatible(got, expected.inner());
    case TypeKind::CaseInsensitive:
      // The value is first canonicalized against the expected inner type, so the ordinary string
      // comparison can then decide.
      return expression_type_compatible(got.canonicalize_string_literal(expected.inner()), expected.inner());
    case TypeKind::Nil:
    case TypeKind::Boolean:
    case TypeKind::Number:
    case TypeKind::Function:
    case TypeKind::Table:
      // For these kinds the kind alone decides: two table types fit whatever their fields are.
      if (got.is(expected.kind())) return true;
      break;
    case TypeKind::String:
      if (got.is(TypeKind::String)) {
        // A plain string takes any string, literal or not. Otherwise the value must itself be a
        // literal with the same text, so a value typed only as string does not fit.
        if (expected.is_plain_string()) return true;
        return got.is_string_literal() && *got.string_text() == *expected.string_text();
      }
      break;
    default:
      break;
  }
  return got == expected;
}

void UndefinedFieldExpression::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                          std::vector<Diagnostic>& out) const {
  if (file.string_values.empty() || file.calls.expression_arguments.empty()) return;
  // The source range of each argument, from its call.
  analysis::IdMap<ExprId, analysis::TextRange> argument_ranges;
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  for (const analysis::ExprId id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(id).as<Expr::Call>();
    // Bounded by both lists, since an argument without a recorded range has no place to report at.
    for (std::size_t k = 0; k < call->args.size() && k < call->args.ranges().size(); ++k)
      if (file.calls.expression_arguments.contains(call->args[k])) argument_ranges.emplace(call->args[k], call->args.ranges()[k]);
  }
  // In argument order, never the map's hash order.
  std::vector<ExprId> arguments;
  for (const auto& [expr, entry] : file.calls.expression_arguments) arguments.push_back(expr);
  // Ids are sorted by value so that diagnostics come out in the same order on every run.
  std::ranges::sort(arguments, {}, [](ExprId e) { return e.value(); });

  for (const ExprId expr : arguments) {
    const analysis::ExpressionArgument& entry = file.calls.expression_arguments.at(expr);
    const auto text = file.string_values.find(expr);
    const auto range = argument_ranges.find(expr);
    // An argument needs both a known string value and a source range; with either missing it is
    // passed over.
    if (text == file.string_values.end() || range == argument_ranges.end()) continue;
    const syntax::SyntaxTree chunk = syntax::parser::parse(std::string(kReturnPrefix) + text->second);
    const std::uint64_t content = analysis::string_content_offset(tree, range->second.start);
    for (const syntax::SyntaxElement element : chunk.root().descendants()) {
      if (!element.is_token() || element.kind() != syntax::SyntaxKind::Name) continue;
      const syntax::SyntaxToken token = element.as_token();
      // The name may come from any one of the environments; it need not be in all of them.
      if (found_in_any(file, entry.environments, token.text())) continue;
      const syntax::TextRange at = token.text_range();
      // Positions in the chunk count the added prefix, 7 bytes long, so it is taken off again.
      // With the content at byte 40 of the file, a name at chunk offset 7 is reported at 7 + 40 -
      // 7 = 40.
      push_diagnostic(codes::UNDEFINED_FIELD, out,
                      "undefined field '" + std::string(token.text()) + "' in expression (not a field of '" +
                          table_names(file, entry.environments) + "')",
                      at.start + content - kReturnPrefix.size(), at.end + content - kReturnPrefix.size());
    }
    // A result type the code itself bound says nothing about the code.
    if (!entry.expected || entry.bound) continue;
    // The type check runs even when names were reported above, so one argument can give both kinds
    // of diagnostic. An expression with no type found is not reported.
    const std::optional<ValueType> got = analysis::snippet_return_type(
        chunk, [&](std::string_view name) { return expression_field_type(file, entry.environments, name); });
    if (!got || expression_type_compatible(*got, *entry.expected)) continue;
    // The whole argument is marked here, as the mismatch belongs to the expression and not to one
    // name.
    push_diagnostic(codes::TYPE_MISMATCH, out,
                    "expression returns '" + analysis::queries::type_to_text(file, *got, 0) + "', expected '" +
                        analysis::queries::type_to_text(file, *entry.expected, 0) + "'",
                    range->second.start, range->second.end);
  }
}

const DiagnosticRule& rule_undefined_field_expression() {
  static const UndefinedFieldExpression rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
