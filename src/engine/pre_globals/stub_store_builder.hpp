// StubStoreBuilder: the stub store under construction and the tables that live only while it is
// built; the steps of the stub-store build read and write it in a fixed order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/external_location.hpp"
#include "core/path_key.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/store_parts.hpp"
#include "engine/pre_globals/table_entries.hpp"

namespace orvane::engine::pre_globals {

struct StubStoreBuilder {
  // The store's own fields; the ones the finished store keeps (qualified_function_names,
  // function_owners, marked_functions, untyped_param_functions, arity_mismatch_functions,
  // namespace_functions, value_global_sites, anchored_paths) are written here directly.
  model::PreResolvedGlobals store;

  // Build tables, dropped or converted when the build ends.
  NamedTables global_tables;                                  // table global -> its table
  model::StringMap<core::ValueType> global_declared_types;    // first declared type wins
  model::StringSet class_globals;                             // globals holding a class table
  model::StringMap<core::ExternalLocation> global_locations;  // first location wins
  DeclaredFieldSet declared_fields;                           // (table, field) from constructor entries
  PendingCallFields pending_call_fields;                      // call-valued fields, typed late
  DeclaredFieldSet call_rooted_members;
  model::IdSet<FunctionIndex> field_replacing_functions;
  model::StringSet framexml_names;        // globals of FrameXML stub files
  DeclaredFieldSet reference_fields;      // (table, field) set from another global's path
  NamedTables global_name_ids;            // untyped call-result global -> table of its field writes
  PathTables path_tables;                 // the build's table-path cache

  // Fixed for the stub build: no implicit `_` protection, and the add-on namespace's function
  // members keep their `self` and stay out of `namespace_functions`.
  bool implicit_protected = false;
  bool stub_build = true;
};

// The type a call of `called_name` with `args` (each a global path, or absent) gives during a
// build, when the called function's declared return type settles it.
std::optional<core::ValueType> call_return_type(const StubStoreBuilder& builder,
                                                std::span<const std::string> called_name,
                                                std::span<const std::optional<std::vector<std::string>>> args);

// The tables of the scanned stub globals, their members and field writes (eight passes). The
// context records the class field tables the member walks create, for the symbol step to type.
// Every pass walks the globals in list order, and the first entry of a name wins.
void register_declared_tables(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                              std::span<const annotations::ClassDeclaration> declarations, BuildContext& context);

// The global symbols of the scanned stub globals (twelve passes). Table and class globals get
// their symbols in table-id order, then by name bytes, so equal inputs give equal ids; a function
// global's symbol (its location's key) comes after its function's own symbols. FrameXML globals
// (function, value and field-alias globals only: a class global's symbol ignores its file) stay
// in `scope0_symbols` until the finishing step moves them out.
void register_global_symbols(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                             const BuildContext& context);

// The stub store from the stub files' scans: every step in its order, then frozen into shared bases.
model::PreResolvedGlobals build_stub_store(const std::vector<annotations::ExternalGlobal>& scanned_globals,
                                           const std::vector<annotations::ClassDeclaration>& class_declarations,
                                           std::span<const annotations::AliasDeclaration> alias_declarations,
                                           const core::PathMap<std::string>& addon_namespace_classes,
                                           const std::unordered_set<std::string>& vararg_names);

}  // namespace orvane::engine::pre_globals
