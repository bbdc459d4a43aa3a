// Operators applied to operands they do not fit. The resolver's result decides: an
// operation it typed (through a metamethod too) passes unless its operands are suspect
// (nil-tolerant arithmetic, string coercion, concatenation with nil or boolean members).
#include "engine/diagnostics/invalid_op.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/resolve/operator_types.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/type_relations.hpp"

namespace orvane::engine::diagnostics {

using analysis::OperatorCode;
using core::TypeKind;
using core::ValueType;

namespace {

// The text serves only check_binary's message. That caller returns early for `or`, `and`, `==` and
// `~=`, so they need no case here and would read "?".
std::string_view operator_text(OperatorCode op) {
  switch (op) {
    case OperatorCode::Less: return "<";
    case OperatorCode::Greater: return ">";
    case OperatorCode::LessEqual: return "<=";
    case OperatorCode::GreaterEqual: return ">=";
    case OperatorCode::Concat: return "..";
    case OperatorCode::Add: return "+";
    case OperatorCode::Sub: return "-";
    case OperatorCode::Mul: return "*";
    case OperatorCode::Div: return "/";
    case OperatorCode::Mod: return "%";
    case OperatorCode::Pow: return "^";
    default: return "?";
  }
}

// The members an operand offers to `..`, seen through wrappers.
std::span<const ValueType> concat_members(const ValueType& type) {
  const ValueType& inner = type.unwrapped();
  if (inner.kind() == TypeKind::Union) return inner.members();
  // A type that is no union becomes a span of one that points at the unwrapped type itself.
  // Nothing is copied, so the operand must outlive the span.
  return {&inner, 1};
}

// True when both operands offer a string or number, hold nothing else but nil or boolean, and at
// least one is not string- or number-like as a whole. For `nil .. string` the left side has no
// usable member, so the answer is false and the resolver's result decides.
bool concat_suspect(const ValueType& left, const ValueType& right) {
  bool left_usable = false;
  bool right_usable = false;
  const auto scan = [](const ValueType& operand, bool& usable) {
    for (const ValueType& member : concat_members(operand)) {
      if (member.is_string_or_number_like()) {
        usable = true;
        continue;
      }
      // Any other kind, a table for instance, ends the scan with "not suspect": such a member may
      // concatenate through a metamethod, which only the resolver's result can tell.
      if (member.kind() != TypeKind::Nil && member.kind() != TypeKind::Boolean) return false;
    }
    return true;
  };
  if (!scan(left, left_usable) || !scan(right, right_usable)) return false;
  if (!left_usable || !right_usable) return false;
  return !left.is_string_or_number_like() || !right.is_string_or_number_like();
}

// Suspect operands are reported even when the resolver gave the operation a type. Comparisons are
// never suspect here, so for them operation_shows_type alone decides.
bool operands_suspect(OperatorCode op, const ValueType& left, const ValueType& right) {
  if (analysis::resolve::is_arithmetic_operator(op))
    return analysis::resolve::nil_tolerant_number_operands(left, right) ||
           analysis::resolve::string_number_coercible(left, right);
  if (op == OperatorCode::Concat) return concat_suspect(left, right);
  return false;
}

// Whether the operation's display shows a type. An untyped operation whose operands show
// one step below it what they showed on their own shows its operator's result for them:
// its walk would only repeat theirs.
bool operation_shows_type(const analysis::FileAnalysis& file, analysis::ExprId expr, const analysis::Expr::Binary& binary,
                          const ValueType& left, const ValueType& right) {
  // The memo is indexed by expression id and may be shorter than the id asks for, so the bound is
  // tested before the slot is read.
  const bool stored = expr.value() < file.expr_type_memo.size() && file.expr_type_memo[expr.value()];
  const std::array<analysis::ExprId, 2> operands = {binary.lhs, binary.rhs};
  if (!stored && analysis::queries::children_show_as_kept(file, expr, operands))
    return analysis::resolve::operator_result_type(binary.op, left, right).has_value();
  std::optional<ValueType> fresh;
  return analysis::queries::expr_display_type_view(file, expr, fresh).has_value();
}

// Each early return is a reason to stay silent: an operator that takes anything, an operand
// without a type, a result that shows a type, or an operand too open to judge. Only what passes
// them all is reported.
void check_binary(const analysis::FileAnalysis& file, const analysis::BinaryOpSite& site,
                  std::vector<Diagnostic>& out) {
  const auto* binary = file.expr(site.expr).as<analysis::Expr::Binary>();
  if (!binary) return;
  const OperatorCode op = binary->op;
  // Logical and equality operators accept operands of every type, so no pair can be wrong for
  // them.
  if (op == OperatorCode::Or || op == OperatorCode::And || op == OperatorCode::NotEqual ||
      op == OperatorCode::Equal)
    return;
  // Without a left type nothing is reported: the right operand's walk is not needed.
  std::optional<ValueType> left_fresh;
  const std::optional<ValueType>& left = analysis::queries::expr_display_type_view(file, binary->lhs, left_fresh);
  if (!left) return;
  // The right operand needs a slot of its own: `left` may refer to left_fresh, and both types are
  // read until the message is built.
  std::optional<ValueType> right_fresh;
  const std::optional<ValueType>& right = analysis::queries::expr_display_type_view(file, binary->rhs, right_fresh);
  if (!right) return;
  const bool suspect = operands_suspect(op, *left, *right);
  // The suspect test comes first because it overrides a typed result; it also spares the display
  // walk of the whole operation.
  if (!suspect && operation_shows_type(file, site.expr, *binary, *left, *right)) return;
  // This holds for suspect operands too: a type with `any` or a generic inside may turn out to
  // fit.
  if (type_contains_any_or_generic(*left) || type_contains_any_or_generic(*right)) return;
  std::string message = "cannot apply '" + std::string(operator_text(op)) + "' to '" +
                        analysis::queries::type_to_text(file, *left, 1) + "' and '" +
                        analysis::queries::type_to_text(file, *right, 1) + "'";
  // The hint looks at the outer kind only. `+` on a string and a table gets it, while a union such
  // as `string|nil` has kind Union and does not.
  if (analysis::resolve::is_arithmetic_operator(op) &&
      (left->kind() == TypeKind::String || right->kind() == TypeKind::String))
    message += " (use '..' to concatenate)";
  push_diagnostic(codes::INVALID_OP, out, std::move(message), site.start, site.end);
}

// Judges `#` by the operand's displayed type alone; unlike check_binary it never asks for the
// operation's own type. The other unary operators share the site list and are passed over.
void check_length(const analysis::FileAnalysis& file, const analysis::ExprSite& site, std::vector<Diagnostic>& out) {
  const auto* unary = file.expr(site.expr).as<analysis::Expr::Unary>();
  if (!unary || unary->op != OperatorCode::Len) return;
  std::optional<ValueType> operand_fresh;
  const std::optional<ValueType>& operand = analysis::queries::expr_display_type_view(file, unary->operand, operand_fresh);
  if (!operand || type_contains_any_or_generic(*operand) || type_has_length(*operand)) return;
  push_diagnostic(codes::INVALID_OP, out,
                  "cannot apply '#' to '" + analysis::queries::type_to_text(file, *operand, 1) + "'", site.start,
                  site.end);
}

}  // namespace

// Wrappers answer for their inner type. An intersection needs one member with a length, a union
// needs it of every member but nil: `string|nil` passes, `string|boolean` does not.
bool type_has_length(const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Any:
    case TypeKind::String:
    case TypeKind::Table:
    case TypeKind::TypeVariable:
    case TypeKind::Userdata:
    case TypeKind::TableShape:
      return true;
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      return type_has_length(type.inner());
    case TypeKind::Intersection:
      for (const ValueType& member : type.members())
        if (type_has_length(member)) return true;
      return false;
    case TypeKind::Union: {
      // Keeps a union with nothing but nil in it from passing just because no member failed.
      bool any_member = false;
      for (const ValueType& member : type.members()) {
        if (member.kind() == TypeKind::Nil) continue;
        if (!type_has_length(member)) return false;
        any_member = true;
      }
      return any_member;
    }
    // A kind not listed above counts as having no length, so a newly added TypeKind is reported
    // under `#` until it gets a case.
    default:
      return false;
  }
}

// Findings come out grouped, all binary operators before all lengths, not in source order.
void InvalidOp::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                           std::vector<Diagnostic>& out) const {
  for (const analysis::BinaryOpSite& site : file.binary_op_sites) check_binary(file, site, out);
  for (const analysis::ExprSite& site : file.unary_op_sites) check_length(file, site, out);
}

// The rule is built on the first call and lives until the program ends, so callers may keep the
// reference.
const DiagnosticRule& rule_invalid_op() {
  static const InvalidOp rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
