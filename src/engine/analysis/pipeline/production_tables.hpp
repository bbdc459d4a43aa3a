// The tables of services and hooks that a real analysis runs with. Each subsystem
// built above type resolution replaces its rows here; rows not built yet keep the
// least behaviour of their defaults.
#pragma once

#include <memory>

#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::pipeline {

struct ProductionTables {
  std::shared_ptr<const AnalysisServices> services;
  std::shared_ptr<const ir::NarrowingHooks> narrowing;
  std::shared_ptr<const resolve::ResolveHooks> resolve;
};

// Built once, shared by every analysis.
const ProductionTables& production_tables();

}  // namespace orvane::engine::analysis::pipeline
