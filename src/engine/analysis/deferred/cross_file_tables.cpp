// The cross-file rows of the production tables and their one-time installation.
#include "engine/analysis/deferred/cross_file_tables.hpp"

#include <memory>

#include "engine/analysis/deferred/class_field_tests.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/deferred/thread_context.hpp"

namespace orvane::engine::analysis::deferred {

bool CrossFileResolveHooks::deferred_context_active() const { return deferred::deferred_context_active(); }

std::optional<std::string> CrossFileResolveHooks::unique_lua_writer(const PreResolvedGlobals& store,
                                                                    std::string_view class_name) const {
  return deferred::unique_lua_writer(store, class_name);
}

bool CrossFileResolveHooks::shared_field_open_for_files(const AnalysisContext& ctx, const FieldInfo& field,
                                                        std::string_view class_name,
                                                        std::string_view field_name) const {
  return ctx.shared && wants_writer_type(field, *ctx.shared, class_name, field_name);
}

// The store's string-keyed `any` table under the field, when no file but this one fills it.
std::optional<TableIndex> CrossFileResolveHooks::deferred_field_map_table(AnalysisContext& ctx,
                                                                          std::string_view class_name,
                                                                          std::string_view field) const {
  if (!ctx.shared || !ctx.current_path) return std::nullopt;
  if (!is_open_dictionary_field(*ctx.shared, class_name, field, *ctx.current_path)) return std::nullopt;
  return layered_field_lookup(*ctx.shared, class_name, field);
}

bool CrossFileServices::shared_field_is_open(const AnalysisData& data, const FieldInfo& field,
                                             std::string_view class_name, std::string_view field_name) const {
  return data.shared && wants_writer_type(field, *data.shared, class_name, field_name);
}

pipeline::ProductionTables cross_file_tables() {
  pipeline::ProductionTables tables = pipeline::base_production_tables();
  tables.services = std::make_shared<const CrossFileServices>();
  tables.resolve = std::make_shared<const CrossFileResolveHooks>();
  tables.field_is_unknown = [](const model::FieldInfo& field, const model::PreResolvedGlobals& store) {
    return value_is_open(field, store);
  };
  return tables;
}

void install_cross_file_resolution() { (void)pipeline::install_production_tables(cross_file_tables()); }

}  // namespace orvane::engine::analysis::deferred
