// The production tables: type resolution answers the queries' resolution rows.
#include "engine/analysis/pipeline/production_tables.hpp"

#include "engine/analysis/resolve/keyed_entry_types.hpp"
#include "engine/analysis/resolve/member_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolving_context.hpp"
#include "engine/analysis/resolve/tables_passed_to_calls.hpp"
#include "engine/analysis/resolve/type_equivalence.hpp"
#include "engine/analysis/resolve/type_tests.hpp"

namespace orvane::engine::analysis::pipeline {

namespace {

class ProductionServices final : public AnalysisServices {
 public:
  std::optional<core::ValueType> resolve_expr(AnalysisContext& ctx, ExprId expr) const override {
    return resolve::resolve_expr(ctx, expr);
  }
  // The comparison resolves field values, so it needs the context being resolved; a
  // finished analysis, or a context before its resolution, compares nothing loosely.
  bool types_structurally_compatible(const AnalysisData& data, const core::ValueType& a, const core::ValueType& b,
                                     std::uint32_t depth) const override {
    AnalysisContext* ctx = resolve::context_under_resolution(data);
    return ctx && resolve::types_structurally_compatible(*ctx, a, b, depth);
  }
  std::optional<std::vector<core::ValueType>> resolve_field_type_in_chain(AnalysisContext& ctx, TableIndex table,
                                                                          bool as_resolved) const override {
    return resolve::resolve_field_type_in_chain(ctx, table, as_resolved);
  }
  void retain_types_failing_check(const AnalysisData& data, std::vector<core::ValueType>& types) const override {
    resolve::retain_types_failing_check(data, types);
  }
  std::optional<BindingMap> call_binding_map(const AnalysisData& data, ExprId call) const override {
    return resolve::call_binding_map(data, call);
  }
  // The arguments recorded at set-up as carrying a table into a call.
  std::optional<IterationCall> iteration_call_of(const AnalysisData& data, ExprId expr) const override {
    const AnalysisContext* ctx = resolve::context_under_resolution(data);
    return ctx ? resolve::stores_into_target_of(*ctx, expr) : std::nullopt;
  }
};

}  // namespace

const ProductionTables& production_tables() {
  static const ProductionTables tables{std::make_shared<const ProductionServices>(), ir::default_narrowing_hooks(),
                                       resolve::default_resolve_hooks()};
  return tables;
}

}  // namespace orvane::engine::analysis::pipeline
