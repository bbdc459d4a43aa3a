// The cross-file rows of the production tables and their one-time installation.
#include "engine/analysis/deferred/cross_file_tables.hpp"

#include <algorithm>
#include <memory>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/deferred/class_field_tests.hpp"
#include "engine/analysis/deferred/field_lookups.hpp"
#include "engine/analysis/deferred/global_lookups.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/resolvers.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/deferred/thread_context.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

namespace {

// The reading file's path as the resolvers take it; a file without one writes nothing.
std::string_view path_of(const AnalysisContext& ctx) {
  // The view points into the path held by the context, so it must not be kept longer than that
  // path. Without a path it is empty, which callers pass on as it is.
  return ctx.current_path ? std::string_view(*ctx.current_path) : std::string_view();
}

}  // namespace

// The namespace qualifier matters here and in the forwarders below whose target has the same name:
// unqualified, the name would find this member first and the call would recurse without end.
bool CrossFileResolveHooks::deferred_context_active() const { return deferred::deferred_context_active(); }

IdMap<FunctionIndex, FunctionIndex> CrossFileResolveHooks::file_index_ids_for_path(const AnalysisContext& ctx) const {
  return own_definitions_of_shared_functions(ctx);
}

// Nothing is returned, so a signature found here can reach the caller only through the mutable
// context.
void CrossFileResolveHooks::deferred_global_symbol_type(AnalysisContext& ctx, std::uint64_t id) const {
  deferred_global_function_signature(ctx, id);
}

void CrossFileResolveHooks::seed_deferred_global_type(AnalysisContext& ctx, SymbolIndex symbol) const {
  deferred::seed_deferred_global_type(ctx, symbol);
}

std::optional<ValueType> CrossFileResolveHooks::deferred_type_for_call_site(AnalysisContext& ctx, ExprId expr) const {
  return deferred_expression_type(ctx, expr);
}

void CrossFileResolveHooks::settle_deferred_class_fields(AnalysisContext& ctx) const {
  deferred::settle_deferred_class_fields(ctx);
}

void CrossFileResolveHooks::finish_deferred_globals(AnalysisContext& ctx) const { deferred::finish_deferred_globals(ctx); }

// This row and the three after it identify the table by its index, while the resolvers further
// down take a class name. Each passes the mutable context on, so a lookup may change the analysis
// it was asked from.
bool CrossFileResolveHooks::deferred_field_owner_lookup(AnalysisContext& ctx, TableIndex table,
                                                        std::string_view name) const {
  return deferred::deferred_field_owner_lookup(ctx, table, name);
}

bool CrossFileResolveHooks::deferred_field_write_lookup(AnalysisContext& ctx, TableIndex table,
                                                        std::string_view name) const {
  return deferred::deferred_field_write_lookup(ctx, table, name);
}

bool CrossFileResolveHooks::deferred_class_field_lookup(AnalysisContext& ctx, TableIndex table,
                                                        std::string_view name) const {
  return deferred::deferred_class_field_lookup(ctx, table, name);
}

bool CrossFileResolveHooks::deferred_method_owner_check(AnalysisContext& ctx, TableIndex table,
                                                        std::string_view name) const {
  return deferred::deferred_method_owner_check(ctx, table, name);
}

// The store comes in by reference, so this row needs no test for a missing one, unlike those that
// read it from the context.
std::optional<std::string> CrossFileResolveHooks::unique_lua_writer(const PreResolvedGlobals& store,
                                                                    std::string_view class_name) const {
  return deferred::unique_lua_writer(store, class_name);
}

// The nested writes T.field.member = v the file makes on shared tables, one per member
// write; only outside a deferred analysis, for a file with a path, when classes have writers.
std::vector<resolve::HarvestFieldWrite> CrossFileResolveHooks::harvest_field_writes(AnalysisContext& ctx) const {
  std::vector<resolve::HarvestFieldWrite> out;
  // Both the store and the path are dereferenced below, so this exit has to come first. It also
  // spares files the harvest when no class has a writer.
  if (!ctx.shared || ctx.shared->class_writer_files.empty() || !ctx.current_path) return out;
  // Stands ahead of the harvest, so a deferred analysis neither gathers names nor collects writes.
  if (deferred::deferred_context_active()) return out;
  // The names come first because the collecting step uses them to tell which of the file's tables
  // are shared and what to call them.
  const SharedTableNames names = harvest_into_index(ctx, *ctx.shared, *ctx.current_path);
  // The returned vector lives until the loop ends and nothing else reads it, so the body may move
  // the strings out of its elements. The output keeps the order of the field-write records.
  for (NestedTableWrite& write : collect_nested_writes(names, ctx, *ctx.shared)) {
    out.push_back(resolve::HarvestFieldWrite{write.table, std::move(write.table_name), std::move(write.field),
                                             std::move(write.member), write.value, write.range.start,
                                             write.range.end});
  }
  return out;
}

std::optional<ValueType> CrossFileResolveHooks::harvest_written_type(const AnalysisContext&,
                                                                     const ValueType& type) const {
  // The type serves as its own reference. The bare-table case needs a reference that is a table
  // with an id, which `any` is not, so `any` gives no type here, just like nil; every other type
  // comes back as it is.
  return settle_harvested_type(type, type);
}

ValueType CrossFileResolveHooks::harvest_class_fields(AnalysisContext& ctx, const resolve::FieldWriteAccumulation& writes,
                                                      const ValueType& base) const {
  // Without a store no class can be looked up, so the base type is returned and the accumulated
  // writes are not used.
  if (!ctx.shared) return base;
  // The map is ordered by member name, so the order of the writes does not affect the order of the
  // members.
  MemberMap members;
  for (const auto& entry : writes.entries) {
    core::ExternalLocation location;
    // A file without a path gets an empty one here, while the range is still recorded.
    location.path = std::string(path_of(ctx));
    location.start = entry.range_start;
    location.end = entry.range_end;
    // Entries must be fed in their given order, since the first one under a key supplies the
    // location. Writes of `number` at 10, `string` at 40 and `number` at 70 under one key give one
    // member with two types, located at 10.
    record_nested_write(members, entry.writer_key, entry.type, location);
  }
  // The members are moved because the map is not needed again. With no entries it is empty and the
  // base type comes back unchanged.
  return deferred::harvest_class_fields(std::move(members), base, *ctx.shared, &ctx);
}

bool CrossFileResolveHooks::shared_field_open_for_files(const AnalysisContext& ctx, const FieldInfo& field,
                                                        std::string_view class_name,
                                                        std::string_view field_name) const {
  // The store test guards the dereference after it, and without a store no field is open.
  // CrossFileServices::shared_field_is_open applies the same test to plain analysis data, so the
  // two should change together.
  return ctx.shared && wants_writer_type(field, *ctx.shared, class_name, field_name);
}

resolve::DeferredFieldType CrossFileResolveHooks::resolve_deferred_field_type(AnalysisContext& ctx,
                                                                              std::string_view class_name,
                                                                              std::string_view field) const {
  // Without a store the caller gets a default-constructed result instead of an optional.
  if (!ctx.shared) return {};
  // The store handle itself is passed, not the dereferenced store that the plain tests take. The
  // path tells the resolver which file is reading.
  return deferred::resolve_deferred_field_type(ctx.shared, class_name, field, path_of(ctx));
}

std::optional<ValueType> CrossFileResolveHooks::resolve_deferred_field_fallback(AnalysisContext& ctx,
                                                                                std::string_view class_name,
                                                                                std::string_view field) const {
  if (!ctx.shared) return std::nullopt;
  return deferred::resolve_deferred_field_fallback(ctx.shared, class_name, field, path_of(ctx));
}

// The store's string-keyed `any` table under the field, when no file but this one fills it.
std::optional<TableIndex> CrossFileResolveHooks::deferred_field_map_table(AnalysisContext& ctx,
                                                                          std::string_view class_name,
                                                                          std::string_view field) const {
  // The path is required, not replaced by an empty one, because the next test treats it as the one
  // writer allowed to fill the table.
  if (!ctx.shared || !ctx.current_path) return std::nullopt;
  if (!is_open_dictionary_field(*ctx.shared, class_name, field, *ctx.current_path)) return std::nullopt;
  // Repeats the lookup that the test above has just made on the same store. That test accepts only
  // a global id with a table behind it, so the id returned belongs to the store and not to this
  // file.
  return layered_field_lookup(*ctx.shared, class_name, field);
}

std::optional<std::vector<ValueType>> CrossFileResolveHooks::resolve_deferred_call(const AnalysisContext& ctx,
                                                                                   std::string_view owner,
                                                                                   std::string_view member) const {
  // No store gives an empty optional, which callers can tell apart from a list without types.
  // Unlike the field resolvers, this one is not told the reading file's path.
  if (!ctx.shared) return std::nullopt;
  return deferred::resolve_deferred_call(ctx.shared, owner, member);
}

std::optional<ValueType> CrossFileResolveHooks::resolve_deferred_by_name(const AnalysisContext& ctx,
                                                                         std::string_view class_name,
                                                                         std::string_view name) const {
  if (!ctx.shared) return std::nullopt;
  return deferred::resolve_deferred_by_name(ctx.shared, class_name, name);
}

// Despite the name, the result is a table index: that of the mirrored store table holding the
// field.
std::optional<TableIndex> CrossFileResolveHooks::find_symbol_with_field_name(const AnalysisContext& ctx,
                                                                          TableIndex table,
                                                                          std::string_view name) const {
  return mirrored_table_with_field(ctx, table, name);
}

bool CrossFileServices::shared_field_is_open(const AnalysisData& data, const FieldInfo& field,
                                             std::string_view class_name, std::string_view field_name) const {
  return data.shared && wants_writer_type(field, *data.shared, class_name, field_name);
}

std::optional<ValueType> CrossFileServices::deferred_return_type(const AnalysisData& data, FunctionIndex function,
                                                                 std::uint64_t index, const ValueType& type) const {
  return returned_table_shape(data, function, index, type);
}

std::optional<ValueType> resolve_field_for_build(const model::StoreRef& store, model::ExprId value,
                                                 std::span<const model::WriterEntry> writers) {
  if (!store) return std::nullopt;
  const auto listed = store->expr_definition_sites.find(value);
  // An expression without recorded definition sites gives no type, and the resolver is not called.
  if (listed == store->expr_definition_sites.end()) return std::nullopt;
  std::vector<WriterSite> sites;
  for (const core::ExternalLocation& at : listed->second) {
    // Paths are compared by key, not as raw text. Asking whether any writer matches adds a site
    // once even if two writer entries share its path. With sites a.lua at 12, b.lua at 5 and a.lua
    // at 80 and the single writer a.lua, the result is a.lua at 12 and at 80, in that order.
    const bool from_writer = std::any_of(writers.begin(), writers.end(), [&](const model::WriterEntry& w) {
      return core::path_key_equal(w.path, at.path);
    });
    if (from_writer) sites.push_back(WriterSite{at.path, static_cast<std::uint32_t>(at.start)});
  }
  // The list may be empty when no site lies in a writer file; the resolver is still called and
  // decides what that means.
  return resolve_deferred_for_build(store, sites);
}

pipeline::ProductionTables cross_file_tables() {
  // Starting from the pipeline's own set keeps its entry for each row not replaced below.
  pipeline::ProductionTables tables = pipeline::base_production_tables();
  // Both objects are shared as const, and their methods are const as well, so the cross-file rows
  // keep no state of their own between calls; what changes is the context passed in.
  tables.services = std::make_shared<const CrossFileServices>();
  tables.resolve = std::make_shared<const CrossFileResolveHooks>();
  tables.resolve_deferred = &resolve_field_for_build;
  // The build's test for an unknown field is the same value_is_open that wants_writer_type uses
  // for classes in the excluded set, so a change to it affects both.
  tables.field_is_unknown = [](const model::FieldInfo& field, const model::PreResolvedGlobals& store) {
    return value_is_open(field, store);
  };
  return tables;
}

// The result is dropped on purpose, as a repeated call is no error. The table set is an argument
// and so is built on each call, even when an earlier one is already installed.
void install_cross_file_resolution() { (void)pipeline::install_production_tables(cross_file_tables()); }

}  // namespace orvane::engine::analysis::deferred
