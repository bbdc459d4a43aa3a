// The production tables with the cross-file rows plugged in: every deferred lookup that
// type resolution, call resolution, the IR build and the queries ask goes to this
// component's resolvers and harvests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/pipeline/production_hooks.hpp"
#include "engine/analysis/pipeline/production_tables.hpp"

namespace orvane::engine::analysis::deferred {

// The pipeline's resolve hooks with the cross-file rows answered here. The symbol-field
// map and the widening of call results keep the pipeline's answers: nothing here fills them.
class CrossFileResolveHooks : public pipeline::ProductionResolveHooks {
 public:
  bool deferred_context_active() const override;
  IdMap<FunctionIndex, FunctionIndex> file_index_ids_for_path(const AnalysisContext& ctx) const override;
  void deferred_global_symbol_type(AnalysisContext& ctx, std::uint64_t id) const override;
  void seed_deferred_global_type(AnalysisContext& ctx, SymbolIndex symbol) const override;
  std::optional<core::ValueType> deferred_type_for_call_site(AnalysisContext& ctx, ExprId expr) const override;
  void settle_deferred_class_fields(AnalysisContext& ctx) const override;
  void finish_deferred_globals(AnalysisContext& ctx) const override;
  bool deferred_field_owner_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const override;
  bool deferred_field_write_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const override;
  bool deferred_class_field_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const override;
  bool deferred_method_owner_check(AnalysisContext& ctx, TableIndex table, std::string_view name) const override;
  std::optional<std::string> unique_lua_writer(const PreResolvedGlobals& store,
                                               std::string_view class_name) const override;
  std::vector<resolve::HarvestFieldWrite> harvest_field_writes(AnalysisContext& ctx) const override;
  std::optional<core::ValueType> harvest_written_type(const AnalysisContext& ctx,
                                                      const core::ValueType& type) const override;
  core::ValueType harvest_class_fields(AnalysisContext& ctx, const resolve::FieldWriteAccumulation& writes,
                                      const core::ValueType& base) const override;
  bool shared_field_open_for_files(const AnalysisContext& ctx, const FieldInfo& field, std::string_view class_name,
                                   std::string_view field_name) const override;
  resolve::DeferredFieldType resolve_deferred_field_type(AnalysisContext& ctx, std::string_view class_name,
                                                         std::string_view field) const override;
  std::optional<core::ValueType> resolve_deferred_field_fallback(AnalysisContext& ctx, std::string_view class_name,
                                                                 std::string_view field) const override;
  std::optional<TableIndex> deferred_field_map_table(AnalysisContext& ctx, std::string_view class_name,
                                                     std::string_view field) const override;
  std::optional<std::vector<core::ValueType>> resolve_deferred_call(const AnalysisContext& ctx,
                                                                    std::string_view owner,
                                                                    std::string_view member) const override;
  std::optional<core::ValueType> resolve_deferred_by_name(const AnalysisContext& ctx, std::string_view class_name,
                                                          std::string_view name) const override;
  // The store table that a file table mirrors, when only that one holds the field.
  std::optional<TableIndex> find_symbol_with_field_name(const AnalysisContext& ctx, TableIndex table,
                                                        std::string_view name) const override;
};

// The pipeline's services with the cross-file rows answered here.
class CrossFileServices : public pipeline::ProductionServices {
 public:
  bool shared_field_is_open(const AnalysisData& data, const FieldInfo& field, std::string_view class_name,
                            std::string_view field_name) const override;
  // A returned store table with the fields this file writes on it before returning it.
  std::optional<core::ValueType> deferred_return_type(const AnalysisData& data, FunctionIndex function,
                                                      std::uint64_t index,
                                                      const core::ValueType& type) const override;
};

// The IR build's field resolver: the type the field's definition sites in the writer files
// agree on.
std::optional<core::ValueType> resolve_field_for_build(const model::StoreRef& store, model::ExprId value,
                                                       std::span<const model::WriterEntry> writers);

// The full table set: the pipeline's own with the cross-file rows and IR callables.
pipeline::ProductionTables cross_file_tables();

// Makes every later analysis of the process run with cross-file resolution. Safe to call
// from several places and threads; only the first call installs.
void install_cross_file_resolution();

}  // namespace orvane::engine::analysis::deferred
