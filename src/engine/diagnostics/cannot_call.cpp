// Calls of values that cannot be called, judged on the callee's displayed type; what the
// resolver typed through `__call` is accepted as it resolved.
#include "engine/diagnostics/cannot_call.hpp"

#include <optional>
#include <string>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

namespace orvane::engine::diagnostics {

using core::TypeKind;
using core::ValueType;

namespace {

bool table_has_call(const analysis::FileAnalysis& file, analysis::TableIndex id) {
  const analysis::TableInfo& table = file.table(id);
  if (table.callable || table.call_signature) return true;
  return table.extends && file.table(*table.extends).fields.contains("__call");
}

// A store class the file declares again is judged on the file's table; the rebinding is
// followed while it leads to tables not seen yet.
bool table_is_callable(const analysis::FileAnalysis& file, analysis::TableIndex id) {
  analysis::IdSet<analysis::TableIndex> visited;
  while (visited.insert(id).second) {
    if (table_has_call(file, id)) return true;
    if (!id.is_global()) return false;
    const std::optional<std::string>& name = file.table(id).name;
    if (!name) return false;
    const analysis::TableIndex* bound = file.classes.get(*name);
    if (!bound || *bound == id) return false;
    id = *bound;
  }
  return false;
}

}  // namespace

bool type_is_callable(const analysis::FileAnalysis& file, const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Any:
    case TypeKind::Function:
    case TypeKind::TypeVariable:
    case TypeKind::FunctionSig:
      return true;
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      return type_is_callable(file, type.inner());
    case TypeKind::Union:
    case TypeKind::Intersection:
      for (const ValueType& member : type.members())
        if (type_is_callable(file, member)) return true;
      return false;
    case TypeKind::Table:
      if (const std::optional<analysis::TableIndex> id = type.table_index()) return table_is_callable(file, *id);
      return false;
    default:
      return false;
  }
}

void CannotCall::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                            std::vector<Diagnostic>& out) const {
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  for (const analysis::ExprId id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(id).as<analysis::Expr::Call>();
    // The views of a call's later results repeat its callee; the first result stands for it.
    if (call->result_index != 0) continue;
    std::optional<ValueType> callee_fresh;
    const std::optional<ValueType>& callee = analysis::queries::expr_display_type_view(file, call->callee, callee_fresh);
    if (!callee || type_is_callable(file, *callee)) continue;
    push_diagnostic(codes::CANNOT_CALL, out,
                    "cannot call a value of type '" + analysis::queries::type_to_text(file, *callee, 1) + "'",
                    call->range.start, call->range.end);
  }
}

const DiagnosticRule& rule_cannot_call() {
  static const CannotCall rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
