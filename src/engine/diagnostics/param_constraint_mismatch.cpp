// Each requirement a callee lists (a generic name with a constraint text) against the
// type the call bound to that name; reported on the method name when the callee is a
// field, else on the whole call.
#include "engine/diagnostics/param_constraint_mismatch.hpp"

#include <optional>
#include <string>

#include "engine/analysis/queries/display.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/generic_constraint_mismatch.hpp"

namespace orvane::engine::diagnostics {

using analysis::FileAnalysis;
using core::ValueType;

namespace {

// Checks, for each call with a known callee, that the types bound to the callee's generic names
// satisfy the constraints the callee lists. check_file picks the calls worth checking, and
// check_param_constraints looks up each required name among the call's bindings through
// bound_type, turns the constraint text into a type and compares the two. A requirement that
// cannot be judged is passed over, so one call may yield none, one or several diagnostics.
const ValueType* bound_type(const analysis::ResolvedCall& call, std::string_view name) {
  for (const analysis::GenericBinding& binding : call.bindings)
    if (binding.name == name) return &binding.type;
  return nullptr;
}

void check_param_constraints(const FileAnalysis& file, analysis::ExprId call_expr, const analysis::ResolvedCall& call,
                             const analysis::Function& callee, std::vector<Diagnostic>& out) {
  const auto* expr = file.expr(call_expr).as<analysis::Expr::Call>();
  if (!expr) return;
  // The whole call is the fallback range and also serves a field callee that has no name range.
  // The prefix follows the same choice: a field named `map` gives "map() requires ...".
  syntax::TextRange range = expr->range;
  std::string prefix = "method requires ";
  if (const auto* access = file.expr(expr->callee).as<analysis::Expr::FieldAccess>()) {
    if (access->name_range) range = *access->name_range;
    prefix = access->name + "() requires ";
  }
  for (const analysis::RequiresConstraint& requirement : callee.requires_constraints) {
    const ValueType* bound = bound_type(call, requirement.type_param);
    // An unbound name has nothing to compare, and a binding that is still a type variable is not
    // yet a concrete type; neither counts as a mismatch.
    if (!bound || bound->kind() == core::TypeKind::TypeVariable) continue;
    const std::optional<ValueType> constraint = constraint_text_type(file, requirement.constraint);
    // A constraint text that yields no type is skipped like a satisfied one. The `continue` keeps
    // the remaining requirements of the same call in play.
    if (!constraint || satisfies_constraint(file, *bound, *constraint)) continue;
    push_diagnostic(codes::PARAM_CONSTRAINT_MISMATCH, out,
                    prefix + "`" + requirement.type_param + "` to be `" +
                        analysis::queries::type_to_text(file, *constraint, 1) + "`, but it is `" +
                        analysis::queries::type_to_text(file, *bound, 1) + "`",
                    range.start, range.end);
  }
}

}  // namespace

void ParamConstraintMismatch::check_file(const FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                         std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  for (const auto& [expr, call] : calls_in_order(file)) {
    // Without a resolved function there is no list of requirements to read.
    if (!call->function) continue;
    const analysis::Function& callee = file.function(*call->function);
    if (!callee.requires_constraints.empty()) check_param_constraints(file, expr, *call, callee, out);
  }
}

const DiagnosticRule& rule_param_constraint_mismatch() {
  static const ParamConstraintMismatch rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
