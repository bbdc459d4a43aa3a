// The tables of services and hooks that a real analysis runs with. Each subsystem
// built above type resolution replaces its rows here; rows not built yet keep the
// least behaviour of their defaults. The cross-file component, declared above the
// pipeline, installs its own table set once at program start.
#pragma once

#include <functional>
#include <memory>

#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir_result.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::pipeline {

struct ProductionTables {
  std::shared_ptr<const AnalysisServices> services;
  std::shared_ptr<const ir::NarrowingHooks> narrowing;
  std::shared_ptr<const resolve::ResolveHooks> resolve;
  // The IR build's cross-file callables; empty ones answer "does not apply".
  DeferredFieldResolver resolve_deferred;
  std::function<bool(const model::FieldInfo&, const model::PreResolvedGlobals&)> field_is_unknown;
};

// The pipeline's own tables, without cross-file resolution.
ProductionTables base_production_tables();

// The installed table set when one was installed, else the pipeline's own (built once).
const ProductionTables& production_tables();

// Installs the table set every later analysis runs with. Only the first call takes
// effect (true); analyses already running keep the set they started with.
bool install_production_tables(ProductionTables tables);

}  // namespace orvane::engine::analysis::pipeline
