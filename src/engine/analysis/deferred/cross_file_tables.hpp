// The production tables with the cross-file rows plugged in: every deferred lookup that
// type resolution, call resolution, the IR build and the queries ask goes to this
// component's resolvers and harvests.
#pragma once

#include "engine/analysis/pipeline/production_hooks.hpp"
#include "engine/analysis/pipeline/production_tables.hpp"

namespace orvane::engine::analysis::deferred {

// The pipeline's resolve hooks with the cross-file rows answered here.
class CrossFileResolveHooks : public pipeline::ProductionResolveHooks {
 public:
  bool deferred_context_active() const override;
  std::optional<std::string> unique_lua_writer(const PreResolvedGlobals& store,
                                               std::string_view class_name) const override;
  bool shared_field_open_for_files(const AnalysisContext& ctx, const FieldInfo& field, std::string_view class_name,
                                   std::string_view field_name) const override;
  std::optional<TableIndex> deferred_field_map_table(AnalysisContext& ctx, std::string_view class_name,
                                                     std::string_view field) const override;
};

// The pipeline's services with the cross-file rows answered here.
class CrossFileServices : public pipeline::ProductionServices {
 public:
  bool shared_field_is_open(const AnalysisData& data, const FieldInfo& field, std::string_view class_name,
                            std::string_view field_name) const override;
};

// The full table set: the pipeline's own with the cross-file rows and IR callables.
pipeline::ProductionTables cross_file_tables();

// Makes every later analysis of the process run with cross-file resolution. Safe to call
// from several places and threads; only the first call installs.
void install_cross_file_resolution();

}  // namespace orvane::engine::analysis::deferred
