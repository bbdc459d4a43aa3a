// Field accesses, function-name roots, index accesses, calls and `#` on possibly-nil
// values. The first three passes share one set of reported ranges, so an access recorded
// twice is reported once.
#include "engine/diagnostics/need_check_nil.hpp"

#include <cstdint>
#include <string>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/key_set.hpp"
#include "engine/diagnostics/nil_flow_check.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using core::TypeKind;
using core::ValueType;

std::string quoted(const analysis::FileAnalysis& file, const ValueType& type) {
  return "'" + analysis::queries::type_to_text(file, type, 0) + "'";
}

// A union with a nil member and a function value member (a signature does not count).
bool nil_or_function(const ValueType& type) {
  if (!type.is(TypeKind::Union)) return false;
  bool nil = false;
  bool function = false;
  for (const ValueType& m : type.members()) {
    nil = nil || m.is(TypeKind::Nil);
    function = function || m.is(TypeKind::Function);
  }
  return nil && function;
}

}  // namespace

void NeedCheckNil::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                              std::vector<Diagnostic>& out) const {
  // The file's expressions of a kind in id order, as a scan of them all meets them.
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  const std::span<const ExprId> accesses = by_kind->of(analysis::ExprKind::FieldAccess);
  // Ranges already judged, start and end in one key.
  KeySet seen;
  seen.reserve(accesses.size() + file.ir.function_name_roots.size() + file.index_access_sites.size());
  const auto first_time = [&seen](analysis::TextSize start, analysis::TextSize end) {
    return seen.insert(std::uint64_t{start} << 32 | end);
  };

  for (const ExprId id : accesses) {
    const auto* access = file.expr(id).as<Expr::FieldAccess>();
    if (!access->name_range) continue;
    const analysis::TextRange range = *access->name_range;
    if (!first_time(range.start, range.end)) continue;
    if (file.guarded_accesses.contains(id)) continue;
    const std::optional<ValueType> type = possibly_nil_display_type(file, access->receiver);
    if (!type || !flow_check_passes(file, access->receiver, range.start)) continue;
    push_diagnostic(codes::NEED_CHECK_NIL, out, "field access on possibly-nil value of type " + quoted(file, *type),
                    range.start, range.end);
  }

  // `function t.f() end` reads `t` as a receiver too; no guard covers a declaration.
  for (const analysis::FieldNameSite& site : file.ir.function_name_roots) {
    if (!first_time(site.name.start, site.name.end)) continue;
    const std::optional<ValueType> type = possibly_nil_display_type(file, site.root);
    if (!type || !flow_check_passes(file, site.root, site.name.start)) continue;
    push_diagnostic(codes::NEED_CHECK_NIL, out, "field access on possibly-nil value of type " + quoted(file, *type),
                    site.name.start, site.name.end);
  }

  for (const analysis::IndexAccessSite& site : file.index_access_sites) {
    if (!first_time(site.receiver_start, site.receiver_end)) continue;
    if (file.guarded_accesses.contains(site.access)) continue;
    const std::optional<ValueType> type = possibly_nil_display_type(file, site.receiver);
    if (!type || !flow_check_passes(file, site.receiver, site.receiver_start)) continue;
    push_diagnostic(codes::NEED_CHECK_NIL, out, "index access on possibly-nil value of type " + quoted(file, *type),
                    site.receiver_start, site.receiver_end);
  }

  for (const ExprId id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(id).as<Expr::Call>();
    std::optional<ValueType> type_fresh;
    const std::optional<ValueType>& type = analysis::queries::expr_display_type_view(file, call->callee, type_fresh);
    if (!type || !nil_or_function(*type)) continue;
    if (file.guarded_callees.contains(call->callee)) continue;
    // Without a scope there is no fact to excuse the call.
    if (const std::optional<analysis::ScopeIndex> scope = analysis::innermost_scope_at(file, call->range.start);
        scope && analysis::nil_check_state(file, call->callee, *scope, call->range.start) != 0)
      continue;
    push_diagnostic(codes::NEED_CHECK_NIL, out, "call on possibly-nil value of type " + quoted(file, *type),
                    call->range.start, call->range.end);
  }

  for (const analysis::ExprSite& site : file.unary_op_sites) {
    const auto* unary = file.expr(site.expr).as<Expr::Unary>();
    if (!unary || unary->op != analysis::OperatorCode::Len) continue;
    const std::optional<ValueType> type = possibly_nil_display_type(file, unary->operand);
    if (!type || !flow_check_passes(file, unary->operand, site.start)) continue;
    push_diagnostic(codes::NEED_CHECK_NIL, out, "'#' on possibly-nil value of type " + quoted(file, *type),
                    site.start, site.end);
  }
}

const DiagnosticRule& rule_need_check_nil() {
  static const NeedCheckNil rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
