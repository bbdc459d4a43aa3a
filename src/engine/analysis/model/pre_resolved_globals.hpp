// PreResolvedGlobals: the stub store, the analysed global symbol table of a set
// of Lua files, shared read-only by every file analysed against it.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/external_location.hpp"
#include "core/path_key.hpp"
#include "core/secrets.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/access_path.hpp"
#include "engine/analysis/model/class_lens_members.hpp"
#include "engine/analysis/model/deferred_state_cell.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/layered_vec.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/once_cell.hpp"
#include "engine/analysis/model/open_texts.hpp"
#include "engine/analysis/model/overlaid_field.hpp"
#include "engine/analysis/model/scope.hpp"
#include "engine/analysis/model/shared_field.hpp"
#include "engine/analysis/model/shared_map.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/model/table_info.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/event_payload.hpp"

namespace orvane::engine::config {
class ConfigSet;
}

namespace orvane::engine::analysis::model {

using core::ExternalLocation;

// The payload of one event of `event_types`.
struct StoreEventPayload {
  std::vector<annotations::EventPayloadParam> params;
  std::optional<std::string> text;
  std::vector<core::SecretPredicate> secret_predicates;
  friend bool operator==(const StoreEventPayload&, const StoreEventPayload&) = default;
};

// A generic alias: its parameter names and its body.
struct ParameterizedAlias {
  std::vector<std::string> params;
  annotations::AnnotationType body;
  friend bool operator==(const ParameterizedAlias&, const ParameterizedAlias&) = default;
};
// One generic parameter's constraint of an alias: the text and its parsed type.
struct AliasConstraint {
  std::string text;
  annotations::AnnotationType type;
  friend bool operator==(const AliasConstraint&, const AliasConstraint&) = default;
};
using AliasConstraints = std::vector<std::optional<AliasConstraint>>;

// A file that writes a class or a global, with its tag byte.
struct WriterEntry {
  std::string path;
  std::uint8_t tag = 0;
  friend bool operator==(const WriterEntry&, const WriterEntry&) = default;
};

struct FunctionOwner {
  TableIndex table;
  std::string member;
  friend bool operator==(const FunctionOwner&, const FunctionOwner&) = default;
};

// One definition site a file holds: its offset, whether the text is the declaration's own,
// and the text.
struct FileDefinitionSite {
  TextSize offset = 0;
  bool text_is_explicit = false;
  std::string text;
  friend bool operator==(const FileDefinitionSite&, const FileDefinitionSite&) = default;
};

// Where a class field is declared: the file and the field's range value as the class scan keeps it.
struct ClassFieldSite {
  std::string path;
  std::uint64_t range = 0;
  friend bool operator==(const ClassFieldSite&, const ClassFieldSite&) = default;
};

struct ValueGlobalSite {
  std::string path;
  TextSize start = 0;
  std::string name;
  std::optional<std::string> detail;
  bool is_global = true;
  // The global is named by the call at `start` (a creator's name argument).
  bool call_created = false;
  friend bool operator==(const ValueGlobalSite&, const ValueGlobalSite&) = default;
};

struct CallbackRegistry {
  StringSet events;  // the event names the registry accepts
  bool complete = false;
  friend bool operator==(const CallbackRegistry&, const CallbackRegistry&) = default;
};

// The answer of a name cache: absent, ambiguous (contributors disagreed), or one value.
template <class T>
struct NameAnswer {
  enum class Kind : std::uint8_t { Absent, Ambiguous, Value };
  Kind kind = Kind::Absent;
  T value{};
  bool absent() const noexcept { return kind == Kind::Absent; }
  bool ambiguous() const noexcept { return kind == Kind::Ambiguous; }
  bool has_value() const noexcept { return kind == Kind::Value; }
  friend bool operator==(const NameAnswer&, const NameAnswer&) = default;
};
// A cell entry: the agreed value, or none once two contributors disagreed.
template <class T>
using UniqueOrAmbiguous = std::optional<T>;

struct PreResolvedGlobals {
  // ---- stored fields, in stored order (a `SharedField` or `OverlaidField` is shared by a layer
  // copy until written)
  LayeredVec<Scope> scopes;                                         // 1
  LayeredVec<Symbol> symbols;                                       // 2
  LayeredVec<Function> functions;                                   // 3
  LayeredVec<Expr> exprs;                                           // 4
  LayeredVec<TableInfo> tables;                                     // 5
  StringMap<TableIndex> classes;                                    // 6
  StringMap<core::ValueType> aliases;                               // 7
  StringMap<std::vector<std::string>> alias_string_literals;        // 8
  StringMap<annotations::AnnotationType> alias_fun_types;           // 9
  StringMap<ParameterizedAlias> parameterized_aliases;              // 10
  StringMap<annotations::AnnotationType> tuple_form_aliases;        // 11
  SymbolMap scope0_symbols;                                         // 12
  SymbolMap framexml_scope0_symbols;                                // 13
  SharedMap<SymbolIndex, ExternalLocation> symbol_locations;        // 14
  SharedMap<FunctionIndex, ExternalLocation> function_locations;    // 15
  IdMap<SymbolIndex, std::string> string_values;                    // 16
  IdMap<SymbolIndex, std::string> number_values;                    // 17
  SharedField<IdMap<ExprId, std::string>> number_literals;          // 18
  IdMap<ExprId, std::string> string_literals;                       // 19
  std::optional<TableIndex> addon_table_idx;                        // 20
  StringSet constructor_method_names;                               // 21
  OverlaidField<StringMap<ExternalLocation>> class_locations;       // 22
  StringMap<ExternalLocation> alias_locations;                      // 23
  SharedMap<TableIndex, StringMap<ExternalLocation>> field_locations;  // 24
  std::optional<FunctionIndex> setmetatable_func_idx;               // 25
  std::optional<FunctionIndex> getmetatable_func_idx;               // 26
  std::uint64_t stub_symbols_end = 0;                               // 27
  StringMap<StringMap<StoreEventPayload>> event_types;              // 28
  StringMap<StringMap<ExternalLocation>> event_locations;           // 29
  SharedField<StringMap<StringSet>> declared_class_fields;          // 30

  // ---- working fields: never stored; empty in a decoded, empty or new store
  // The `SharedField`s are the ones most patches leave alone: a layer copy shares them, and a
  // patch that writes one copies it then. The `OverlaidField`s hold positions a moving, signature
  // or value patch changes a few values of: it copies only those entries.
  // Functions below this position come from the stub files (set when stubs load).
  std::uint64_t stub_functions_end = 0;
  // The class names the stub files declare (set when stubs load).
  SharedField<StringSet> stub_class_names;
  annotations::NamePathSet anchored_paths;
  StringMap<std::uint64_t> creates_global_args;
  StringMap<std::vector<std::string>> alias_entries;
  std::vector<FunctionIndex> namespace_functions;
  StringMap<std::vector<std::string>> namespace_class_fields;
  SharedField<IdMap<FunctionIndex, std::string>> qualified_function_names;
  SharedField<IdMap<FunctionIndex, FunctionOwner>> function_owners;
  IdSet<FunctionIndex> marked_functions;
  IdSet<FunctionIndex> untyped_param_functions;
  IdSet<FunctionIndex> arity_mismatch_functions;
  core::PathMap<std::vector<FunctionIndex>> marked_functions_by_file;
  IdMap<SymbolIndex, ValueGlobalSite> value_global_sites;
  core::PathMap<std::vector<SymbolIndex>> file_deferred_globals;
  // Workspace layers only: the workspace's functions by file, each file's definition sites,
  // where each (class, field) is declared and which class fields each file declares, and the
  // functions whose declaration matched an existing function.
  SharedField<core::PathMap<std::vector<FunctionIndex>>> file_function_ids;
  core::PathMap<std::vector<FileDefinitionSite>> file_call_sites;
  // Calls whose returns other files ask for, by the (function, key) pair naming them; no
  // workspace pass fills these yet.
  core::PathMap<std::vector<std::pair<std::string, std::string>>> file_call_keys;
  std::map<std::pair<std::string, std::string>, TextRange> call_key_ranges;
  OverlaidField<std::map<std::pair<std::string, std::string>, ClassFieldSite>> class_field_sites;
  SharedField<core::PathMap<std::vector<std::pair<std::string, std::string>>>> file_class_fields;
  IdSet<FunctionIndex> matched_functions;
  IdMap<SymbolIndex, TableIndex> symbol_name_ids;
  OverlaidField<StringMap<std::vector<ExternalLocation>>> workspace_global_sites;
  OverlaidField<StringMap<std::vector<ExternalLocation>>> workspace_class_sites;
  StringMap<std::vector<ExternalLocation>> workspace_alias_sites;
  IdMap<FunctionIndex, std::vector<ExternalLocation>> workspace_function_sites;
  StringMap<CallbackRegistry> callback_registries;
  StringMap<std::uint64_t> callback_event_args;
  core::PathMap<TableIndex> addon_tables_by_root;
  SharedField<IdMap<ExprId, std::vector<WriterEntry>>> expr_writer_records;
  IdMap<ExprId, std::vector<std::string>> expr_writer_files;
  // Globals whose assignment in a file seeds the file's symbol with the stub value.
  IdSet<SymbolIndex> seed_symbols;
  // Call lowering's keyed arguments: function name to the 1-based position of the
  // argument naming an entry; entry name to entry id; entry id to its recorded value.
  StringMap<std::uint64_t> keyed_argument_positions;
  StringMap<std::uint64_t> keyed_entry_ids;
  IdMap<std::uint64_t, std::uint64_t> keyed_entry_values;
  IdMap<ExprId, std::vector<ExternalLocation>> expr_definition_sites;
  StringSet classes_replaced_by_file_fields;
  StringMap<AliasConstraints> alias_generic_constraints;
  // In-memory indexes of the cross-file facts.
  SharedField<StringMap<std::vector<WriterEntry>>> class_writer_files;
  StringSet cross_file_excluded_classes;
  // Shared expressions whose value other files write (also the anonymous-table test's map).
  SharedField<IdSet<ExprId>> deferred_value_exprs;
  // Every writer of a global, in path order.
  IdMap<SymbolIndex, std::vector<WriterEntry>> deferred_global_writers;
  // Globals and shared expressions whose writes went through an add-on namespace table: their
  // writers count only under the reading file's add-on root.
  IdSet<SymbolIndex> root_restricted_globals;
  SharedField<IdSet<ExprId>> root_restricted_exprs;
  IdMap<SymbolIndex, std::string> deferred_global_keys;
  SharedField<IdSet<ExprId>> indexed_value_exprs;
  SharedField<StringMap<StringSet>> cross_file_class_fields;
  SharedField<IdSet<ExprId>> class_field_writer_exprs;
  IdSet<TableIndex> cross_file_fact_tables;
  IdSet<TableIndex> excluded_tables;
  // The workspace's cross-file cache (every store starts with its own empty one), the
  // editor's open texts and the configuration the on-demand analyses read.
  DeferredStateCell deferred_state;
  std::shared_ptr<const OpenTexts> open_texts;
  std::shared_ptr<const config::ConfigSet> config;

  // ---- caches built on first use (a copy starts them unset)
  OnceCell<StringMap<UniqueOrAmbiguous<FunctionIndex>>> narrowing_methods;
  OnceCell<StringMap<UniqueOrAmbiguous<std::uint64_t>>> narrows_arg_by_name;
  OnceCell<IdSet<TableIndex>> symbol_name_id_values;
  // The names of `event_types`, as the generic-binding lookup of function lowering takes them.
  OnceCell<std::unordered_set<std::string>> event_type_names;
  // The factory-function names of the store's tables, for regrouping workspace globals over it.
  OnceCell<StringSet> factory_function_names;
  // Store tables derived from classes, as harvested intersections drop them.
  OnceCell<IdSet<TableIndex>> class_derived_tables;
  // The paths of the store's unnamed tables, built by the first path-access harvest.
  OnceCell<TablePathMap> store_table_paths;
  // The store classes' members and parent links, built by the first class-lens request.
  OnceCell<ClassLensMembers> class_lens_members;

  // The store with only `_G` (symbol GLOBAL_ID_BASE, whose value is table GLOBAL_ID_BASE).
  static PreResolvedGlobals empty();

  // Drops the spare room the record lists grew while being built, once the build has ended
  // (their element references change).
  void shrink_to_fit();

  // ---- lookups
  std::span<const ExternalLocation> global_sites(std::string_view name) const;
  std::span<const ExternalLocation> class_sites(std::string_view name) const;
  std::span<const ExternalLocation> alias_sites(std::string_view name) const;
  // The namespace table of an add-on root (compared as a path); none without a root.
  std::optional<TableIndex> path_id(std::optional<std::string_view> root) const;
  // Indexed reads by store position (an id minus GLOBAL_ID_BASE).
  const Symbol& symbol_at(std::uint64_t position) const;
  const TableInfo& table_at(std::uint64_t position) const;
  const Expr& expr_at(std::uint64_t position) const;

  // ---- name caches
  NameAnswer<FunctionIndex> narrowing_method(std::string_view name) const;
  NameAnswer<std::uint64_t> narrows_arg_of(std::string_view name) const;
  bool has_symbol_name_id(TableIndex table) const;
};

using StoreRef = std::shared_ptr<const PreResolvedGlobals>;

}  // namespace orvane::engine::analysis::model
