// The per-file analysis: build_ir, resolve_types, into_result.
#include "engine/analysis/pipeline/pipeline.hpp"

#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/pipeline/production_tables.hpp"
#include "engine/analysis/resolve/stages.hpp"

namespace orvane::engine::analysis::pipeline {

AnalysisContext built_context(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store,
                              ir::AnalysisOptions options) {
  const ProductionTables& tables = production_tables();
  ir::IrBuildHooks hooks;
  hooks.narrowing = tables.narrowing;
  hooks.services = tables.services;
  hooks.resolve_hooks = tables.resolve;
  hooks.resolve_deferred = tables.resolve_deferred;
  hooks.field_is_unknown = tables.field_is_unknown;
  return ir::build_ir(std::move(tree), std::move(store), std::move(options), hooks);
}

AnalysisContext resolved_context(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store,
                                 ir::AnalysisOptions options) {
  AnalysisContext ctx = built_context(std::move(tree), std::move(store), std::move(options));
  resolve::resolve_types(ctx);
  return ctx;
}

FileAnalysis analyze_file(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store,
                          ir::AnalysisOptions options) {
  return into_result(resolved_context(std::move(tree), std::move(store), std::move(options)));
}

}  // namespace orvane::engine::analysis::pipeline
