// The workspace store made from the builder: its results moved into place and the indexes
// only a workspace layer has (class sites, writer files, per-file ids and definition sites).
#include "engine/pre_globals/workspace/finish_workspace_store.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <tbb/parallel_invoke.h>

#include "core/open_map.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/shared_map.hpp"
#include "engine/pre_globals/shared/global_writers.hpp"
#include "engine/pre_globals/workspace/dense_id_order.hpp"
#include "engine/pre_globals/workspace/finish_class_indexes.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

// Not noexcept, so the map keeps each node's hash and a probe does not rehash the paths it passes.
struct FinishFieldValuePathHash {
  std::size_t operator()(const FieldValuePath& key) const {
    std::size_t h = std::hash<std::string>{}(key.owner_path);
    for (const std::string& segment : key.segments) h = core::hash_id_pair(h, std::hash<std::string>{}(segment));
    return core::hash_id_pair(h, std::hash<std::string>{}(key.field));
  }
};

// The field writes that hit each field-value path, as their globals (which outlive the map).
using FinishFieldPathWriters =
    std::unordered_map<FieldValuePath, std::vector<const annotations::ExternalGlobal*>, FinishFieldValuePathHash>;

template <class Map>
std::vector<typename Map::key_type> finish_sorted_keys(const Map& map) {
  std::vector<typename Map::key_type> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Ids in ascending order grouped by their path (compared as a path) into the store's typed
// lists, each list in id order: one file's ids come in runs, so a run looks its list up once and
// fills it at once, and no untyped grouping is copied over. The runs are found first and the map
// is sized for them: grown instead, it rehashed every path (a long hash) at each step. A list
// that several runs fill is trimmed, so every list holds no more room than its ids.
template <class K>
core::PathMap<std::vector<K>> finish_group_sorted_ids(const std::vector<std::pair<const std::string*, K>>& located) {
  std::vector<std::size_t> run_starts;
  for (std::size_t i = 0; i < located.size(); ++i)
    if (i == 0 || *located[i].first != *located[i - 1].first) run_starts.push_back(i);
  core::PathMap<std::vector<K>> out;
  out.reserve(run_starts.size());
  // A file's runs come back (its later functions follow other files'): a path text met
  // before finds its list by a short byte hash, not the path hash and compare of the map.
  // The map's nodes stay put, so the lists do not move.
  core::OpenMap<std::string_view, std::vector<K>*, model::StringHash> met;
  met.reserve(run_starts.size());
  bool regrown = false;
  for (std::size_t r = 0; r < run_starts.size(); ++r) {
    const std::size_t begin = run_starts[r];
    const std::size_t end = r + 1 < run_starts.size() ? run_starts[r + 1] : located.size();
    std::vector<K>*& known = met.insert(*located[begin].first, nullptr).first;
    if (known == nullptr) known = &out.try_emplace(*located[begin].first).first->second;
    std::vector<K>& list = *known;
    if (list.empty()) list.reserve(end - begin);
    else regrown = true;
    for (std::size_t i = begin; i < end; ++i) list.push_back(located[i].second);
  }
  if (regrown) {
    for (auto& [path, list] : out) list.shrink_to_fit();
  }
  return out;
}

// The ids (ascending) that have a location, with the location's path.
template <class K>
std::vector<std::pair<const std::string*, K>> finish_located_ids(const std::vector<K>& ids,
                                                                 const model::SharedMap<K, core::ExternalLocation>& locations) {
  std::vector<std::pair<const std::string*, K>> located;
  located.reserve(ids.size());
  for (K id : ids)
    if (const core::ExternalLocation* at = locations.get(id)) located.emplace_back(&at->path.str(), id);
  return located;
}

// The field-value paths whose value is still a bare table, with their expressions: only
// their writers are asked for.
std::vector<std::pair<ExprId, const FieldValuePath*>> finish_bare_table_paths(const WorkspaceBuilder& builder) {
  std::vector<std::pair<ExprId, const FieldValuePath*>> out;
  for (const auto& [expr, path] : builder.field_value_paths) {
    const auto* constant = builder.exprs.get(expr.position()).as<model::Expr::Constant>();
    if (!constant) continue;
    const std::optional<TableIndex> table = constant->type.table_index();
    if (!table || !builder.tables.get(table->position()).is_bare()) continue;
    out.emplace_back(expr, &path);
  }
  return out;
}

FinishFieldPathWriters finish_field_path_writers(const std::vector<std::pair<ExprId, const FieldValuePath*>>& bare,
                                                 const annotations::GlobalLists& globals) {
  FinishFieldPathWriters writers;
  for (const auto& [expr, path] : bare) writers.try_emplace(*path);
  if (writers.empty()) return writers;
  // Only a field name some path ends in can hit: the others are passed over before a probe is
  // filled and hashed.
  std::unordered_set<std::string_view> fields;
  for (const auto& [path, files] : writers) fields.insert(path.field);
  FieldValuePath probe;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* field = global.kind.as<annotations::global_kind::Field>();
    if (!field || !fields.contains(field->name)) continue;
    probe.owner_path = global.name;
    probe.segments = field->owner_path;
    probe.field = field->name;
    auto it = writers.find(probe);
    if (it != writers.end()) it->second.push_back(&global);
  }
  return writers;
}

// Field-value paths whose value is still a bare table: the files that write the path, when
// every such write names its file.
model::IdMap<ExprId, std::vector<std::string>> finish_empty_table_field_files(const WorkspaceBuilder& builder,
                                                                      const annotations::GlobalLists& globals) {
  const std::vector<std::pair<ExprId, const FieldValuePath*>> bare = finish_bare_table_paths(builder);
  const FinishFieldPathWriters writers = finish_field_path_writers(bare, globals);
  model::IdMap<ExprId, std::vector<std::string>> out;
  for (const auto& [expr, path] : bare) {
    auto found = writers.find(*path);
    if (found == writers.end()) continue;
    const auto& files = found->second;
    if (std::any_of(files.begin(), files.end(), [](const auto* global) { return !global->source_path; })) continue;
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const auto* global : files) paths.push_back(global->source_path->string());
    std::stable_sort(paths.begin(), paths.end(), finish_path_less);
    paths.erase(std::unique(paths.begin(), paths.end(), core::path_key_equal), paths.end());
    out.insert_or_assign(expr, std::move(paths));
  }
  return out;
}

shared::GlobalWriterMaps finish_writer_maps(const WorkspaceBuilder& builder,
                                            const annotations::GlobalLists& globals) {
  model::IdSet<SymbolIndex> sourced;
  sourced.reserve(builder.global_sources.size());
  for (const auto& [symbol, source] : builder.global_sources) sourced.insert(symbol);
  const model::PreResolvedGlobals& stub = builder.stub_store();
  const shared::GlobalStoreView view{builder.addon_table_idx,  builder.tables,           builder.exprs,
                                     builder.symbols,          builder.global_tables,    builder.field_value_tables,
                                     builder.assigned_fields,  builder.table_field_marks, builder.scope0_symbols,
                                     sourced,                  builder.global_name_values, &stub.scope0_symbols,
                                     stub.stub_symbols_end};
  return shared::collect_global_writers(view, globals);
}

// The writer lists move into the store: the maps are the finish's own and are dropped after.
void finish_store_writer_maps(model::PreResolvedGlobals& store, shared::GlobalWriterMaps maps) {
  // Sized once: each map would otherwise rehash its way up through every growth.
  auto& deferred_value_exprs = store.deferred_value_exprs.write();
  deferred_value_exprs.reserve(maps.field_writers.size());
  auto& writer_records = store.expr_writer_records.write();
  writer_records.reserve(maps.field_writers.size());
  std::size_t written_globals = 0;
  for (const auto& [symbol, entry] : maps.global_writers) written_globals += entry.writers.empty() ? 0 : 1;
  store.deferred_global_writers.reserve(written_globals);
  std::size_t restricted_fields = 0;
  for (const auto& [expr, entry] : maps.field_writers) restricted_fields += entry.in_addon_namespace ? 1 : 0;
  auto& root_restricted_exprs = store.root_restricted_exprs.write();
  root_restricted_exprs.reserve(restricted_fields);
  for (auto& [expr, entry] : maps.field_writers) {
    deferred_value_exprs.insert(expr);
    writer_records.insert_or_assign(expr, std::move(entry.writers));
    if (entry.in_addon_namespace) root_restricted_exprs.insert(expr);
  }
  for (auto& [symbol, entry] : maps.global_writers) {
    if (entry.writers.empty()) continue;
    store.deferred_global_writers.insert_or_assign(symbol, std::move(entry.writers));
    if (entry.in_addon_namespace) store.root_restricted_globals.insert(symbol);
  }
}

model::IdMap<SymbolIndex, TableIndex> finish_global_symbol_values(const WorkspaceBuilder& builder) {
  model::IdMap<SymbolIndex, TableIndex> out;
  for (const auto& [name, value] : builder.global_name_values) {
    auto it = builder.scope0_symbols.find(model::SymbolNameRef::name(name));
    if (it != builder.scope0_symbols.end()) out.insert_or_assign(it->second, value);
  }
  return out;
}

// Each file's definition sites, one per offset: the first met in expression order.
core::PathMap<std::vector<model::FileDefinitionSite>> finish_file_definition_sites(const WorkspaceBuilder& builder) {
  core::PathMap<std::vector<model::FileDefinitionSite>> out;
  for (ExprId expr : finish_sorted_keys(builder.field_definition_sites)) {
    for (const DefinitionSite& site : builder.field_definition_sites.at(expr)) {
      std::vector<model::FileDefinitionSite>& list = out[site.path];
      const bool known = std::any_of(list.begin(), list.end(), [&](const model::FileDefinitionSite& held) {
        return held.offset == site.offset;
      });
      if (!known) list.push_back(model::FileDefinitionSite{site.offset, site.text_is_explicit, site.text});
    }
  }
  return out;
}

core::PathMap<std::vector<FunctionIndex>> finish_workspace_function_files(const WorkspaceBuilder& builder) {
  const std::uint64_t stub_functions = builder.stub_store().functions.len();
  // The shared base holds the stub functions' locations only: the layer's own are in its overlay,
  // which gives each with its location, so no id is looked up again for its path.
  std::vector<std::pair<const std::string*, FunctionIndex>> own;
  own.reserve(builder.function_locations.overlay().size());
  for (const auto& [id, location] : builder.function_locations.overlay())
    if (id.position() >= stub_functions) own.emplace_back(&location.path.str(), id);
  // In id order one file's functions come in a run, so the grouping hashes a path once per run
  // rather than once per id; every list is sorted afterwards either way.
  order_by_dense_id(own, [](const std::pair<const std::string*, FunctionIndex>& entry) { return entry.second.value(); });
  return finish_group_sorted_ids(own);
}

// Where each global's value comes from, in the form the store's readers take.
void finish_store_global_sources(model::PreResolvedGlobals& store, model::IdMap<SymbolIndex, GlobalSource>&& sources) {
  // Grouped in id order, as the function lists are: runs of one file share a path lookup.
  std::vector<std::pair<const std::string*, SymbolIndex>> by_id;
  by_id.reserve(sources.size());
  for (const auto& [symbol, source] : sources) by_id.emplace_back(&source.path, symbol);
  order_by_dense_id(by_id, [](const std::pair<const std::string*, SymbolIndex>& entry) { return entry.second.value(); });
  store.file_deferred_globals = finish_group_sorted_ids(by_id);
  for (auto& [symbol, source] : sources) {
    store.deferred_global_keys.insert_or_assign(symbol, source.name);
    model::ValueGlobalSite site;
    site.path = std::move(source.path);
    site.start = source.offset;
    site.name = std::move(source.name);
    site.detail = std::move(source.definition_text);
    site.call_created = source.source_kind == 1;
    store.value_global_sites.insert_or_assign(symbol, std::move(site));
  }
}

// The definition sites of each field value: the key set, and the sites as locations.
void finish_store_field_definition_sites(model::PreResolvedGlobals& store,
                                  const model::IdMap<ExprId, std::vector<DefinitionSite>>& sites) {
  auto& class_field_writer_exprs = store.class_field_writer_exprs.write();
  for (const auto& [expr, list] : sites) {
    class_field_writer_exprs.insert(expr);
    std::vector<core::ExternalLocation>& locations = store.expr_definition_sites[expr];
    for (const DefinitionSite& site : list) {
      core::ExternalLocation at;
      at.path = site.path;
      at.start = site.offset;
      at.end = site.offset;
      locations.push_back(std::move(at));
    }
  }
}

// The stub store's literal texts with the layer's own over them; the number texts stay shared
// while the layer adds none, as it mostly does not.
void finish_store_literals(model::PreResolvedGlobals& store, const model::PreResolvedGlobals& stub,
                           ExprTexts&& numbers, ExprTexts&& strings) {
  store.number_literals = stub.number_literals;
  if (!numbers.empty()) {
    ExprTexts& own = store.number_literals.write();
    for (auto& [expr, text] : numbers) own.insert_or_assign(expr, std::move(text));
  }
  store.string_literals = stub.string_literals;
  for (auto& [expr, text] : strings) store.string_literals.insert_or_assign(expr, std::move(text));
}

// The store's per-file function lists, the writer files of bare-table field values, the
// symbols' named tables and the definition sites: read from the builder, written to fields of
// the store that nothing else in the finish writes.
void finish_store_file_indexes(model::PreResolvedGlobals& store, const WorkspaceBuilder& builder,
                               const annotations::GlobalLists& globals) {
  {
    // The union in id order, grouped as the function lists are.
    std::vector<FunctionIndex> marked;
    marked.reserve(builder.marked_functions.size() + builder.untyped_param_functions.size());
    marked.assign(builder.marked_functions.begin(), builder.marked_functions.end());
    for (FunctionIndex id : builder.untyped_param_functions)
      if (!builder.marked_functions.contains(id)) marked.push_back(id);
    order_by_dense_id(marked, [](FunctionIndex id) { return id.value(); });
    store.marked_functions_by_file = finish_group_sorted_ids(finish_located_ids(marked, builder.function_locations));
  }
  store.file_function_ids = finish_workspace_function_files(builder);

  store.expr_writer_files = finish_empty_table_field_files(builder, globals);
  auto& indexed_value_exprs = store.indexed_value_exprs.write();
  for (const auto& [expr, files] : store.expr_writer_files) indexed_value_exprs.insert(expr);
  store.symbol_name_ids = finish_global_symbol_values(builder);
  store.file_call_sites = finish_file_definition_sites(builder);
  finish_store_field_definition_sites(store, builder.field_definition_sites);
}

}  // namespace

model::PreResolvedGlobals finish_workspace_store(WorkspaceBuilder&& builder,
                                                 std::span<const annotations::ClassDeclaration> classes,
                                                 const annotations::GlobalLists& globals) {
  ClassIndexes class_indexes = collect_class_indexes(builder.stub_store(), classes, globals);
  return finish_indexed_workspace_store(std::move(builder), std::move(class_indexes), globals);
}

model::PreResolvedGlobals finish_indexed_workspace_store(WorkspaceBuilder&& taken, ClassIndexes&& class_indexes,
                                                         const annotations::GlobalLists& globals) {
  // Taken over whole: the working maps left in it are released on return.
  WorkspaceBuilder builder = std::move(taken);
  const model::PreResolvedGlobals& stub = builder.stub_store();
  model::PreResolvedGlobals store;

  // The writer maps read the builder only, as do the per-file lists and sites that fill other
  // fields of the store: the two run side by side, and what moves out of the builder waits.
  shared::GlobalWriterMaps writer_maps;
  // The calling thread runs the last call, the longer one.
  tbb::parallel_invoke([&] { finish_store_file_indexes(store, builder, globals); },
                       [&] { writer_maps = finish_writer_maps(builder, globals); });
  finish_store_writer_maps(store, std::move(writer_maps));
  finish_store_global_sources(store, std::move(builder.global_sources));

  store.constructor_method_names = std::move(class_indexes.constructor_method_names);
  store.class_locations = std::move(class_indexes.class_locations);
  store.workspace_class_sites = std::move(class_indexes.class_declaration_sites);
  store.class_field_sites = std::move(class_indexes.class_field_sites);
  store.file_class_fields = std::move(class_indexes.file_class_fields);
  store.class_writer_files = std::move(class_indexes.declared_class_files);

  store.addon_table_idx = builder.addon_table_idx;
  store.scopes = std::move(builder.scopes);
  store.symbols = std::move(builder.symbols);
  store.functions = std::move(builder.functions);
  store.exprs = std::move(builder.exprs);
  store.tables = std::move(builder.tables);
  store.classes = std::move(builder.classes);
  store.aliases = std::move(builder.aliases);
  store.alias_string_literals = std::move(builder.alias_string_literals);
  store.alias_fun_types = std::move(builder.alias_fun_types);
  store.parameterized_aliases = std::move(builder.parameterized_aliases);
  store.alias_generic_constraints = std::move(builder.alias_generic_constraints);
  store.tuple_form_aliases = std::move(builder.tuple_form_aliases);
  store.scope0_symbols = std::move(builder.scope0_symbols);
  store.framexml_scope0_symbols = std::move(builder.framexml_scope0_symbols);
  store.symbol_locations = std::move(builder.symbol_locations);
  store.function_locations = std::move(builder.function_locations);
  store.field_locations = std::move(builder.field_locations);
  store.string_values = std::move(builder.string_values);
  store.number_values = std::move(builder.number_values);
  finish_store_literals(store, stub, std::move(builder.number_literals), std::move(builder.string_literals));
  store.alias_locations = std::move(builder.alias_locations);
  store.declared_class_fields = std::move(builder.declared_class_fields);
  // The class pass filled the declared fields from these same declarations, each class's
  // declared field names under its name, and from nothing else: that is the class member
  // names the cross-file readers ask, so the two fields hold one map instead of two equal ones.
  store.cross_file_class_fields = store.declared_class_fields;
  store.namespace_functions = std::move(builder.addon_namespace_methods);
  store.qualified_function_names = std::move(builder.function_names);
  store.function_owners = std::move(builder.function_owners);
  store.marked_functions = std::move(builder.marked_functions);
  store.untyped_param_functions = std::move(builder.untyped_param_functions);
  store.matched_functions = std::move(builder.matched_functions);

  // The stub store's counts stay the boundary between stub and workspace entries.
  store.setmetatable_func_idx = stub.setmetatable_func_idx;
  store.getmetatable_func_idx = stub.getmetatable_func_idx;
  store.stub_symbols_end = stub.stub_symbols_end;
  store.stub_functions_end = stub.stub_functions_end;
  store.creates_global_args = stub.creates_global_args;
  store.stub_class_names = stub.stub_class_names;
  store.event_types = stub.event_types;
  store.event_locations = stub.event_locations;
  return store;
}

}  // namespace orvane::engine::pre_globals::workspace
