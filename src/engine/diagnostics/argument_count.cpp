// What a call must supply comes from the callee's parameters, annotations and
// overloads, and for a `params<F>` vararg from the function bound to F on the
// receiver. A call whose last argument may expand to several values is never judged.
#include "engine/diagnostics/argument_count.hpp"

#include <string>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/queries/generic_args.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/table_call_target.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::AnalysisData;
using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::Function;
using analysis::FunctionIndex;
using core::TypeKind;

enum class Mode { Plain, TableCall, CallTarget };

// Through the run's display memo: callees of chained calls are asked link by link.
using analysis::queries::expr_display_type_view;

bool is_table_with_id(const core::ValueType& t) { return t.is(TypeKind::Table) && t.table_index().has_value(); }

// More than one class table the receiver may be: the callee is not one function.
bool ambiguous_receiver(const FileAnalysis& file, const Expr& callee) {
  const auto* access = callee.as<Expr::FieldAccess>();
  if (!access) return false;
  std::optional<core::ValueType> receiver_fresh;
  const std::optional<core::ValueType>& receiver = expr_display_type_view(file, access->receiver, receiver_fresh);
  if (!receiver || !receiver->is(TypeKind::Union)) return false;
  std::size_t tables = 0;
  for (const core::ValueType& member : receiver->members()) {
    if (is_table_with_id(member)) {
      ++tables;
    } else if (member.is(TypeKind::Intersection)) {
      for (const core::ValueType& part : member.members())
        if (is_table_with_id(part)) {
          ++tables;
          break;
        }
    }
  }
  return tables > 1;
}

bool named_self(const AnalysisData& data, analysis::SymbolIndex symbol) {
  const std::string* name = data.symbol(symbol).name.text();
  return name && *name == "self";
}

// An overload's leading "self" is an argument of its own unless the call supplies it (`:`).
bool overload_self_supplied(const core::ResolvedOverload& o, bool implicit_self) {
  return implicit_self && !o.params.empty() && o.params.front().name == "self";
}

std::size_t overload_capacity(const core::ResolvedOverload& o, bool implicit_self) {
  return o.params.size() - (overload_self_supplied(o, implicit_self) ? 1 : 0);
}

std::size_t overload_requirement(const core::ResolvedOverload& o, bool implicit_self) {
  const bool leading_self = overload_self_supplied(o, implicit_self);
  const std::size_t first = leading_self ? 1 : 0;
  std::size_t required = o.params.size();
  while (required > first && o.params[required - 1].optional) --required;
  return required - first;
}

// The function a `params<F>` vararg stands for at this call.
std::optional<FunctionIndex> projected_params(const FileAnalysis& file, const Function& f, const Expr::Call& call) {
  if (!f.vararg_projection || !call.method_call) return std::nullopt;
  const auto* params = std::get_if<annotations::UtilityParams>(&*f.vararg_projection);
  if (!params) return std::nullopt;
  const auto* access = file.expr(call.callee).as<Expr::FieldAccess>();
  if (!access || f.param_annotations.empty()) return std::nullopt;
  // The receiver's own type arguments (a `---@type Builder<...>` declaration among them), not
  // only those a call recorded.
  const std::optional<std::vector<core::ValueType>> bound =
      analysis::queries::generic_args_of_expr(file, access->receiver);
  const auto* declared = f.param_annotations.front().as<annotations::ty::Parameterized>();
  if (!bound || !declared || declared->args.size() != bound->size()) return std::nullopt;
  for (std::size_t k = 0; k < bound->size(); ++k) {
    if (!declared->args[k].is_simple(params->generic)) continue;
    const core::ValueType& g = (*bound)[k];
    if (g.is(TypeKind::Function) && g.function_index()) return g.function_index();
  }
  return std::nullopt;
}

bool param_is_optional(const Function& f, std::size_t i) {
  if (i < f.param_optional.size() && f.param_optional[i]) return true;
  if (i >= f.param_annotations.size()) return true;
  const annotations::AnnotationType& annotation = f.param_annotations[i];
  // `any` admits nil as `T?` does.
  return annotation.is_simple("") || annotation.is_simple("any") || annotations::contains_nil(annotation);
}

void check_argument_count(const FileAnalysis& file, const Expr::Call& call, std::vector<Diagnostic>& out) {
  // 1. The callee function.
  std::optional<core::ValueType> callee_type_fresh;
  const std::optional<core::ValueType>& callee_type = expr_display_type_view(file, call.callee, callee_type_fresh);
  if (!callee_type) return;
  std::optional<FunctionIndex> callee;
  Mode mode = Mode::Plain;
  bool passes_table = false;
  if (callee_type->is(TypeKind::Function)) {
    callee = callee_type->function_index();
  } else if (callee_type->is(TypeKind::Table) && callee_type->table_index()) {
    const analysis::TableInfo& table = file.table(*callee_type->table_index());
    if (table.call_signature) {
      callee = table.call_signature;
      mode = Mode::TableCall;
      passes_table = table.call_via_metamethod;
    } else if ((callee = table_call_target(file, *callee_type->table_index()))) {
      mode = Mode::CallTarget;
    }
  }
  if (!callee) return;
  // 2-3. An ambiguous receiver, and functions never checked.
  if (ambiguous_receiver(file, file.expr(call.callee))) return;
  if (file.shared && file.shared->arity_mismatch_functions.contains(*callee)) return;

  // 4. Leading parameters the call supplies itself.
  const Function& f = file.function(*callee);
  const std::size_t p = f.args.size();
  const bool starts_with_self = p > 0 && named_self(file, f.args.front());
  std::size_t s = 0;
  if (call.method_call && p > 0) s = 1;
  if (mode == Mode::TableCall && passes_table && p > 0) s = 1;
  if (((mode == Mode::TableCall && !passes_table) || mode == Mode::CallTarget) && starts_with_self) s = 1;

  // 5. A `params<F>` projection appends the bound function's parameters.
  const std::optional<FunctionIndex> projected = projected_params(file, f, call);
  const std::size_t m = projected ? file.function(*projected).args.size() : 0;

  // 6-7. Counts, unless the last argument may expand.
  const std::size_t expected = p - s + m;
  const std::size_t given = call.args.size();
  const bool vararg = f.is_vararg && !projected;
  if (given > 0) {
    const Expr& last = file.expr(call.args.back());
    if (last.as<Expr::Call>() || last.as<Expr::VarargValue>()) return;
  }

  // 8. Too many.
  if (given > expected) {
    if (vararg) return;
    for (const core::ResolvedOverload& o : f.overloads) {
      if (o.is_return_only) continue;
      if (o.has_vararg_tail || overload_capacity(o, s > 0) >= given) return;
    }
    if (expected < call.args.ranges().size()) {
      const syntax::TextRange range = call.args.ranges()[expected];
      push_diagnostic(codes::REDUNDANT_PARAMETER, out,
                      "expected at most " + std::to_string(expected) + " argument(s) but got " +
                          std::to_string(given),
                      range.start, range.end);
    }
    return;
  }
  if (given == expected) return;

  // 9. Too few.
  std::size_t required = m;
  for (std::size_t i = p; i > s; --i) {
    if (!param_is_optional(f, i - 1)) {
      required = i - s + m;
      break;
    }
  }
  if (given >= required) return;
  for (const core::ResolvedOverload& o : f.overloads) {
    if (!o.is_return_only && given >= overload_requirement(o, s > 0)) return;
  }
  std::optional<std::string> missing;
  if (s + given < p) {
    missing = param_name_at(file, *callee, s + given);
  } else if (projected) {
    missing = param_name_at(file, *projected, given - (p - s));
  }
  if (!missing) return;
  push_diagnostic(codes::MISSING_PARAMETER, out, "missing argument for parameter '" + *missing + "'",
                  call.range.start, call.range.end);
}

}  // namespace

std::optional<std::string> param_name_at(const AnalysisData& data, FunctionIndex function, std::size_t index) {
  const Function& f = data.function(function);
  if (index >= f.args.size()) return std::nullopt;
  const std::string* name = data.symbol(f.args[index]).name.text();
  return name ? *name : std::string("?");
}

void CallArity::check_file(const FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                           std::vector<Diagnostic>& out) const {
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  for (const analysis::ExprId id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(id).as<Expr::Call>();
    if (call->result_index == 0) check_argument_count(file, *call, out);
  }
}

const DiagnosticRule& rule_argument_count() {
  static const CallArity rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
