// The production tables: the pipeline's own set, or the one installed over it.
#include "engine/analysis/pipeline/production_tables.hpp"

#include <atomic>
#include <mutex>

#include "engine/analysis/narrowing/production_hooks.hpp"
#include "engine/analysis/pipeline/production_hooks.hpp"

namespace orvane::engine::analysis::pipeline {

namespace {

// Set once and never freed: analyses on other threads may hold references to it.
std::atomic<const ProductionTables*> installed_tables{nullptr};
std::once_flag install_once;

}  // namespace

ProductionTables base_production_tables() {
  ProductionTables tables;
  tables.services = std::make_shared<const ProductionServices>();
  tables.narrowing = narrowing::production_narrowing_hooks();
  tables.resolve = std::make_shared<const ProductionResolveHooks>();
  return tables;
}

const ProductionTables& production_tables() {
  if (const ProductionTables* installed = installed_tables.load(std::memory_order_acquire)) return *installed;
  static const ProductionTables base = base_production_tables();
  return base;
}

bool install_production_tables(ProductionTables tables) {
  bool taken = false;
  std::call_once(install_once, [&] {
    installed_tables.store(new ProductionTables(std::move(tables)), std::memory_order_release);
    taken = true;
  });
  return taken;
}

}  // namespace orvane::engine::analysis::pipeline
