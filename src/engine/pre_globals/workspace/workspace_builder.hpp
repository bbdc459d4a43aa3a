// WorkspaceBuilder: the working record of one workspace-layer build; it shares the stub store's
// element vectors and location maps, copies the maps the passes change, and holds the passes'
// working maps until the finishing pass turns it into the workspace store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/external_location.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/pre_globals/store_build_view.hpp"
#include "engine/pre_globals/store_parts.hpp"
#include "engine/pre_globals/table_entries.hpp"

namespace orvane::engine::pre_globals::workspace {

// Where the value of a global comes from, for globals the scan attributes to a source.
struct GlobalSource {
  std::string path;
  std::string name;
  std::uint8_t source_kind = 0;
  std::uint32_t offset = 0;
  std::optional<std::string> definition_text;
  friend bool operator==(const GlobalSource&, const GlobalSource&) = default;
};

// One definition site of a field declaration.
struct DefinitionSite {
  bool text_is_explicit = false;  // false: `text` is the name the caller passed
  std::string text;
  std::string path;
  std::uint32_t offset = 0;
  friend bool operator==(const DefinitionSite&, const DefinitionSite&) = default;
};

// A field assigned a table constructor without declared types: where it hangs.
struct FieldValuePath {
  std::string owner_path;
  std::vector<std::string> segments;
  std::string field;
  friend bool operator==(const FieldValuePath&, const FieldValuePath&) = default;
};

using PendingFunctionSites = std::vector<std::pair<FunctionIndex, core::ExternalLocation>>;

struct WorkspaceBuilder {
  std::optional<TableIndex> addon_table_idx;
  // Shared with the stub store: a changed stub element becomes a copy in the layer.
  Scopes scopes;
  Symbols symbols;
  Functions functions;
  Exprs exprs;
  Tables tables;
  // Table-constructor fields whose call values settle later; released unread by the finish.
  PendingCallFields pending_definitions;
  std::vector<FunctionIndex> addon_namespace_methods;
  PendingFunctionSites pending_function_sites;
  // The stub store; never written.
  const model::PreResolvedGlobals* base = nullptr;
  // Copies of the stub store's maps.
  ClassMap classes;
  AliasMap aliases;
  model::StringMap<std::vector<std::string>> alias_string_literals;
  model::StringMap<annotations::AnnotationType> alias_fun_types;
  ParameterizedAliasMap parameterized_aliases;
  model::StringMap<model::AliasConstraints> alias_generic_constraints;
  model::StringMap<annotations::AnnotationType> tuple_form_aliases;
  model::SymbolMap scope0_symbols;
  model::SymbolMap framexml_scope0_symbols;
  // Shared bases, copied overlays.
  model::SharedMap<SymbolIndex, core::ExternalLocation> symbol_locations;
  model::SharedMap<FunctionIndex, core::ExternalLocation> function_locations;
  FieldLocations field_locations;
  model::StringMap<core::ExternalLocation> alias_locations;
  model::IdMap<SymbolIndex, std::string> string_values;
  model::IdMap<SymbolIndex, std::string> number_values;
  // The layer's own literal texts only: the build writes them and never reads them, and the
  // finish lays them over the stub store's (which the layer then shares while it adds none).
  ExprTexts number_literals;
  ExprTexts string_literals;

  // Working maps, empty after the clone.
  model::IdMap<FunctionIndex, std::string> function_names;
  model::IdMap<FunctionIndex, model::FunctionOwner> function_owners;
  NamedTables global_tables;
  model::StringMap<core::ExternalLocation> class_global_locations;
  model::StringSet class_globals;
  PathTables field_value_tables;  // (owner path text, field name) -> table
  DeclaredFieldSet assigned_fields;
  DeclaredFieldSet table_field_marks;
  NamedTables global_name_values;
  model::StringMap<core::ValueType> declared_global_types;
  DeclaredClassFields declared_class_fields;
  model::IdSet<FunctionIndex> marked_functions;
  model::IdSet<FunctionIndex> untyped_param_functions;
  model::IdSet<FunctionIndex> matched_functions;
  model::IdMap<SymbolIndex, GlobalSource> global_sources;
  model::IdMap<ExprId, std::vector<DefinitionSite>> field_definition_sites;
  model::IdMap<ExprId, FieldValuePath> field_value_paths;
  DeclaredFieldSet untyped_fields;

  model::StringSet scan_name_set;
  bool implicit_protected_prefix = false;
  // Some file declares its add-on namespace table a class.
  bool addon_namespace_classed = false;

  // A fresh annotation-conversion view over the layer (empty generic stack).
  StoreBuildView build_view() {
    return StoreBuildView(scopes, symbols, functions, tables, exprs, classes, aliases, parameterized_aliases);
  }
  const model::PreResolvedGlobals& stub_store() const { return *base; }
};

// The copy-on-write clone of the stub store: vectors and location maps share their bases, the
// four largest maps are copied on the worker pool, every working map starts empty.
WorkspaceBuilder clone_stub_store(const model::PreResolvedGlobals& stub_store, bool implicit_protected_prefix);

}  // namespace orvane::engine::pre_globals::workspace
