// A call is judged by the flavors in force at it: a flavor recorded for the callee, else
// the scope's flavor conditions, else the file's flavors. A call that a guard tests first,
// or that goes through a local variable, is never reported.
#include "engine/diagnostics/wrong_flavor_api.hpp"

#include <string>
#include <unordered_set>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/flavor_facts.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::ScopeIndex;
using analysis::SymbolIndex;

// The file's own flavors replace the configured ones; the two sets are never joined.
core::FlavorSet file_flavor_set(const FileAnalysis& file) {
  return file.file_flavors.empty() ? file.configured_flavors : file.file_flavors;
}

// The expression under non-nil, truthy and class-narrowing views.
ExprId unwrap_views(const FileAnalysis& file, ExprId expr) {
  // The set of visited ids ends the walk if a chain of views leads back to itself; the id met
  // twice is then the result.
  std::unordered_set<std::uint64_t> seen;
  while (seen.insert(expr.value()).second) {
    const Expr& e = file.expr(expr);
    if (const auto* v = e.as<Expr::NonNilView>()) {
      expr = v->inner;
    } else if (const auto* t = e.as<Expr::TruthyView>()) {
      expr = t->inner;
    } else if (const auto* c = e.as<Expr::ClassNarrow>()) {
      expr = c->inner;
    } else {
      break;
    }
  }
  return expr;
}

bool symbol_tested(const FileAnalysis& file, SymbolIndex symbol, ScopeIndex scope) {
  return file.facts.find_flag_fact(file.facts.non_nil, file.scopes, symbol, scope) ||
         file.facts.find_flag_fact(file.facts.truthy, file.scopes, symbol, scope);
}

// Whether a guard stands before the call: a local callee, or a tested global or path.
bool guarded(const FileAnalysis& file, ExprId callee, ScopeIndex scope) {
  if (const auto* ref = file.expr(unwrap_views(file, callee)).as<Expr::SymbolRef>()) {
    // A callee that is a local variable counts as guarded without any recorded fact, which is how
    // calls through locals stay unreported.
    if (!ref->symbol.is_global()) return true;
    return symbol_tested(file, ref->symbol, scope);
  }
  const std::optional<analysis::SymbolPath> path = analysis::expr_symbol_path(file, callee);
  // A callee with no symbol path, or with a local root, cannot be matched to a fact and counts as
  // unguarded, so the call goes on to be judged.
  if (!path || !path->root.is_global()) return false;
  // A test of the root alone is enough: inside a check of `A`, the call `A.B.run()` is guarded
  // just as if the whole path had been tested.
  return symbol_tested(file, path->root, scope) ||
         file.facts.path_non_nil(file.scopes, path->root, path->names, scope) ||
         file.facts.path_truthy(file.scopes, path->root, path->names, scope);
}

// Prefers the function's own symbol name, then the path written at the call: root "A" with fields
// "B" and "run" gives "A.B.run". The question mark remains when neither can be had.
std::string api_name(const FileAnalysis& file, analysis::FunctionIndex function, ExprId callee) {
  if (std::optional<std::string> name = analysis::function_symbol_name(file, function)) return *std::move(name);
  if (const std::optional<analysis::SymbolPath> path = analysis::expr_symbol_path(file, callee)) {
    if (const std::string* root = file.symbol(path->root).name.text()) {
      std::string text = *root;
      for (const std::string& field : path->names) text += "." + field;
      return text;
    }
  }
  return "?";
}

}  // namespace

void WrongFlavorApi::check_file(const FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                std::vector<Diagnostic>& out) const {
  const core::FlavorSet flavors = file_flavor_set(file);
  // A file without flavors is skipped as a whole, even where a single callee has a recorded
  // flavor.
  if (flavors.empty()) return;
  const ScopeAt scope_at(file);
  // Holding the shared pointer in a local keeps the index alive while the loop walks one of its
  // lists.
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  for (const analysis::ExprId id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(id).as<Expr::Call>();
    // Only the expression for a call's first result is judged, so the further results of the same
    // call add no second diagnostic.
    if (call->result_index != 0) continue;
    // The reference returned below may point into this local, so it has to live as long as
    // callee_type is read.
    std::optional<core::ValueType> callee_type_fresh;
    const std::optional<core::ValueType>& callee_type = analysis::queries::expr_display_type_view(file, call->callee, callee_type_fresh);
    if (!callee_type || !callee_type->is(core::TypeKind::Function)) continue;
    const std::optional<analysis::FunctionIndex> function = callee_type->function_index();
    if (!function) continue;
    const core::FlavorSet available = file.function(*function).flavors;
    // An empty set means that no flavors are recorded for the function, not that it exists in
    // none, so there is nothing to compare with.
    if (available.empty()) continue;
    const ScopeIndex scope = scope_at(call->range.start);
    if (file.guarded_callees.contains(call->callee) || guarded(file, call->callee, scope)) continue;

    // Each more specific source replaces the set and is not intersected with it, so a recorded
    // flavor may lie outside the file's flavors.
    core::FlavorSet effective = flavors;
    if (const auto recorded = file.expr_flavors.find(call->callee); recorded != file.expr_flavors.end()) {
      effective = recorded->second;
    } else if (const auto narrowed =
                   analysis::flavor_set_at(file.scope_flavor_guards, file, scope, call->range.start)) {
      effective = *narrowed;
    }
    // With X and Y in force and only X available, Y is left and named in the message. When every
    // flavor in force is available, nothing is left and the call passes.
    const core::FlavorSet missing = effective & ~available;
    if (missing.empty()) continue;
    push_diagnostic(codes::WRONG_FLAVOR_API, out,
                    "API '" + api_name(file, *function, call->callee) + "' not available in flavor '" +
                        missing.display_names() + "' (available in: " + available.display_names() + ")",
                    call->range.start, call->range.end);
  }
}

// The function-local static is built once, on the first call, and the reference stays valid until
// the program's static objects are destroyed.
const DiagnosticRule& rule_wrong_flavor_api() {
  static const WrongFlavorApi rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
