// AnalysisData: what one file's analysis holds for its readers: the IR tables,
// the store handle, the name and literal maps, overlays over the store, version
// bookkeeping, flow facts, resolved types and each later subsystem's result block.
// The context (the builder) and the finished FileAnalysis both begin with it, so
// every query takes `const AnalysisData&`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/flavor.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/call_resolution_result.hpp"
#include "engine/analysis/deferred_result.hpp"
#include "engine/analysis/ir_result.hpp"
#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/constructor_range_map.hpp"
#include "engine/analysis/model/dense_id_set.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/expr_text_map.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/offset_version_table.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/scope.hpp"
#include "engine/analysis/model/scope_facts.hpp"
#include "engine/analysis/model/store_map_view.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/model/table_info.hpp"
#include "engine/analysis/model/version_bit_set.hpp"
#include "engine/analysis/narrowing_result.hpp"
#include "engine/analysis/resolve_result.hpp"
#include "engine/config/global_name_set.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {
struct FileAnnotationIndex;
struct AnnotationBlock;
}

namespace orvane::engine::analysis {

// The records and containers are the model's; the analysis names them directly.
using namespace model;

// While active, visible_version skips versions whose order lies in [start, end).
struct HiddenVersions {
  bool active = false;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // The first scope the statement of the window opened, when the statement says so.
  std::optional<std::uint32_t> first_scope;
};

// A bracketed (key, value) entry of a table constructor.
struct TableEntryPair {
  ExprId key;
  ExprId value;
  friend bool operator==(const TableEntryPair&, const TableEntryPair&) = default;
};
// An expression with the byte range of its node.
struct ExprSite {
  ExprId expr;
  TextSize start = 0;
  TextSize end = 0;
  friend bool operator==(const ExprSite&, const ExprSite&) = default;
};
struct IndexAccessSite {
  ExprId access;
  ExprId receiver;
  TextSize receiver_start = 0;
  TextSize receiver_end = 0;
  friend bool operator==(const IndexAccessSite&, const IndexAccessSite&) = default;
};
struct BinaryOpSite {
  ExprId expr;
  TextSize start = 0;
  TextSize end = 0;
  TextSize op_start = 0;
  TextSize op_end = 0;
  friend bool operator==(const BinaryOpSite&, const BinaryOpSite&) = default;
};
// The receiver of an access with its trimmed range: kind 0 and 1 in chains, 2 a plain callee.
struct ReceiverSpan {
  ExprId expr;
  TextSize start = 0;
  TextSize end = 0;
  std::uint8_t kind = 0;
  friend bool operator==(const ReceiverSpan&, const ReceiverSpan&) = default;
};
// Inside [start, end) the flavors are intersected with `flavors`.
struct FlavorRange {
  TextSize start = 0;
  TextSize end = 0;
  core::FlavorSet flavors;
  friend bool operator==(const FlavorRange&, const FlavorRange&) = default;
};
// From `offset` on, within its scope, the flavors are restricted to `flavors`.
struct FlavorGuard {
  TextSize offset = 0;
  core::FlavorSet flavors;
  friend bool operator==(const FlavorGuard&, const FlavorGuard&) = default;
};
struct ExtensionOwner {
  std::uint64_t owner = 0;
  TableIndex table;
  friend bool operator==(const ExtensionOwner&, const ExtensionOwner&) = default;
};
// A field read: the table and the field name.
struct FieldRef {
  TableIndex table;
  std::string name;
  friend bool operator==(const FieldRef&, const FieldRef&) = default;
};

using ClassView = StoreMapView<TableIndex>;
using AliasView = StoreMapView<core::ValueType>;
using AliasLiteralView = StoreMapView<std::vector<std::string>>;

struct AnalysisData {
  // ---- IR tables, indexed by the file-local id; elements never move
  ScopeList scopes;
  ChunkedVec<Symbol> symbols;
  ChunkedVec<Function> functions;
  ChunkedVec<TableInfo> tables;
  ChunkedVec<Expr> exprs;
  std::vector<ScopeRange> scope_ranges;

  // ---- the store and the file
  StoreRef shared;
  std::optional<std::string> current_path;
  std::optional<std::string> addon_name;
  // Moved into its shared_ptr before any handle into it was made.
  std::shared_ptr<const syntax::SyntaxTree> tree;
  // The prescan's annotation-declaration scan of `tree`, as scanned (the diagnostics read it).
  std::shared_ptr<const annotations::FileAnnotationIndex> annotation_declarations;
  // The doc blocks the IR build read above function definitions, by the node they document
  // (those with comments above only): the diagnostics read the same blocks again.
  std::unordered_map<std::uint32_t, std::shared_ptr<const annotations::AnnotationBlock>> function_doc_blocks;

  // ---- name and literal maps of the file
  ClassView classes;
  AliasView aliases;
  AliasLiteralView alias_string_literals;
  StringMap<annotations::AnnotationType> alias_fun_types;
  StringMap<ParameterizedAlias> parameterized_aliases;
  StringMap<AliasConstraints> alias_generic_constraints;
  StringMap<annotations::AnnotationType> tuple_form_aliases;
  ExprTextMap string_values;
  ExprTextMap number_values;
  IdMap<ExprId, bool> boolean_values;
  ConstructorRangeMap table_constructor_ranges;
  IdMap<TableIndex, std::vector<TableEntryPair>> table_entries;
  IdMap<ExprId, std::uint64_t> keyed_call_targets;
  IdMap<ExprId, ScopeIndex> vararg_scopes;
  OffsetMap<TableIndex> class_binding_offsets;
  StringMap<TextRange> class_locations;
  OffsetMap<TableIndex> class_declaration_offsets;
  StringMap<TextRange> alias_locations;
  OffsetMap<TableIndex> field_assignment_classes;
  TableFieldSet inferable_class_fields;
  std::vector<ExprSite> index_key_sites;
  std::vector<IndexAccessSite> index_access_sites;
  std::vector<BinaryOpSite> binary_op_sites;
  std::vector<ExprSite> unary_op_sites;
  std::vector<ReceiverSpan> receiver_spans;
  std::vector<FlavorRange> flavor_guarded_ranges;
  IdSet<ExprId> guarded_callees;
  IdSet<ExprId> guarded_accesses;
  IdMap<ExprId, core::FlavorSet> expr_flavors;
  IdSet<TableIndex> item_tables_seen;
  IdSet<TableIndex> item_tables_with_items;

  // ---- overlays over the store (a file never changes a store record)
  IdMap<SymbolIndex, Symbol> shared_symbol_copies;
  IdMap<FunctionIndex, Function> shared_function_copies;
  IdMap<TableIndex, FieldMap> field_overlay;
  IdMap<TableIndex, TableIndex> stub_copy_of;
  IdMap<TableIndex, TableIndex> stub_instance_of;

  // ---- version bookkeeping
  // Opening a scope and creating a version each take the next value.
  std::uint32_t next_version_order = 0;
  HiddenVersions hidden_versions;
  // Versions the analysis made rather than the source (seeds, narrowed name versions).
  VersionBitSet synthetic_versions;
  // Versions a declaration added to an existing symbol.
  VersionSet marked_versions;
  DenseIdSet<SymbolIndex> param_symbols;
  DenseIdSet<ExprId> merge_exprs;
  IdMap<ExprId, std::uint32_t> call_start_overrides;

  // ---- kept from the builder
  // The message of a safety limit hit during resolution.
  std::optional<std::string> incomplete_reason;
  ScopeFacts facts;
  // A name token's start offset to the version it reads, and the build-time index of the same.
  OffsetVersionTable name_versions;
  OffsetVersionTable name_offset_versions;
  // A bit per own symbol: most references are a file's own locals and parameters.
  DenseIdSet<SymbolIndex> referenced_symbols;
  IdMap<ExprId, std::vector<core::ValueType>> call_candidate_types;
  StringMap<TableIndex> class_variables;
  // Per scope, (offset, flavors) in offset order.
  IdMap<ScopeIndex, std::vector<FlavorGuard>> scope_flavor_guards;
  // The configured `read` and `write` global lists (a name in either is a known global).
  std::shared_ptr<const config::GlobalNameSet> read_globals;
  std::shared_ptr<const config::GlobalNameSet> write_globals;
  bool is_meta_file = false;
  bool allow_slash_commands = false;
  bool allow_binding_globals = false;
  // The file's configured flavors (win when not empty), and the add-on manifest's fallback.
  core::FlavorSet file_flavors;
  core::FlavorSet configured_flavors;

  // ---- resolved types: one entry per own expression; absent means not memoised
  std::vector<std::optional<core::ValueType>> expr_type_memo;

  // ---- what the queries read besides
  // Symbols declared in a scope under a name text (locals and parameters).
  DenseIdSet<SymbolIndex> local_symbols;
  // The table the store's `_G` holds.
  std::optional<TableIndex> global_table;
  // The file's add-on namespace table (in place of the store's addon_table_idx).
  std::optional<TableIndex> addon_table;
  bool frame_xml = false;
  IdMap<TableIndex, std::vector<TableIndex>> class_extensions;
  bool class_extensions_enabled = false;
  std::vector<ExtensionOwner> extension_owners;
  // Call expression to the index of the argument the call returns.
  IdMap<ExprId, std::uint64_t> call_returns_argument;
  IdSet<ExprId> transparent_exprs;
  IdMap<ExprId, TableIndex> call_tables;
  IdMap<TableIndex, TableIndex> table_classes;
  StringSet class_name_set;
  IdSet<TableIndex> addon_namespace_tables;
  IdSet<TableIndex> changed_tables;
  IdSet<TableIndex> written_tables;
  // Value sources for type display.
  IdMap<ExprId, std::optional<ExprId>> display_seeds;
  IdMap<ExprId, ExprId> display_representatives;
  IdSet<ExprId> representative_forced;
  IdMap<ExprId, FieldRef> field_reads;
  IdMap<ExprId, std::optional<ExprId>> alias_value_sources;

  // ---- what the queries ask of later subsystems (the defaults until those are plugged in)
  std::shared_ptr<const AnalysisServices> services = default_analysis_services();

  // ---- one block per later subsystem: what a rule reads after the build lives here, never in
  // a builder `...State` block of the context (`into_result` drops those)
  IrResult ir;
  ResolveResult resolve;
  CallResolutionResult calls;
  NarrowingResult narrowing;
  DeferredResult deferred;

  // ---- access by id: own ids index the file's lists (a bad one stops the unit of
  // work); shared ids read the file's copy of a changed symbol or function first,
  // then the store. Nothing allocates. The one place the two id spaces are told apart.
  const Symbol& symbol(SymbolIndex id) const {
    if (id.value() < symbols.size()) [[likely]] return symbols[id.value()];
    if (id.is_global() && shared_symbol_copies.empty() && shared) return shared->symbols.get(id.position());
    return shared_symbol(id);
  }
  const Function& function(FunctionIndex id) const {
    if (id.value() < functions.size()) [[likely]] return functions[id.value()];
    if (id.is_global() && shared_function_copies.empty() && shared) return shared->functions.get(id.position());
    return shared_function(id);
  }
  const Expr& expr(ExprId id) const {
    if (id.value() < exprs.size()) [[likely]] return exprs[id.value()];
    if (id.is_global() && shared) return shared->exprs.get(id.position());
    return shared_expr(id);
  }
  const TableInfo& table(TableIndex id) const {
    if (id.value() < tables.size()) [[likely]] return tables[id.value()];
    if (id.is_global() && shared) return shared->tables.get(id.position());
    return shared_table(id);
  }
  const Scope& scope(ScopeIndex id) const {
    if (id.value() < scopes.size()) [[likely]] return scopes[id.value()];
    if (id.is_global() && shared) return shared->scopes.get(id.position());
    return shared_scope(id);
  }
  // The record's last version; a symbol without versions stops the unit of work.
  // In line: the rules ask these for nearly every symbol they judge.
  const SymbolVersion& last_version(SymbolIndex id) const {
    const std::vector<SymbolVersion>& versions = symbol(id).versions;
    if (versions.empty()) [[unlikely]] no_version();
    return versions.back();
  }
  const SymbolVersion& version(SymbolIndex id, std::uint64_t position) const {
    const std::vector<SymbolVersion>& versions = symbol(id).versions;
    if (position >= versions.size()) [[unlikely]] bad_version(position, versions.size());
    return versions[position];
  }

  const PreResolvedGlobals& store() const {
    if (!shared) [[unlikely]] no_store();
    return *shared;
  }

 private:
  [[noreturn]] static void no_store();
  [[noreturn]] static void no_version();
  [[noreturn]] static void bad_version(std::uint64_t position, std::size_t count);
  // The rest of the accessors: a changed shared record's copy, a missing store, a bad own id.
  const Symbol& shared_symbol(SymbolIndex id) const;
  const Function& shared_function(FunctionIndex id) const;
  const Expr& shared_expr(ExprId id) const;
  const TableInfo& shared_table(TableIndex id) const;
  const Scope& shared_scope(ScopeIndex id) const;
};

}  // namespace orvane::engine::analysis
