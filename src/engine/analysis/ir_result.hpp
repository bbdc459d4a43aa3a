// What the IR build leaves for later readers (IrResult, kept by the file's
// result) and its own working state (IrState, dropped by into_result).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/boxed_optional.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/dense_id_set.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/offset_log.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/scope_facts.hpp"
#include "engine/analysis/per_scope_log.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis {

namespace ir {
class NarrowingHooks;
}

using model::ExprId;
using model::FunctionIndex;
using model::ScopeIndex;
using model::SymbolIndex;
using model::TableIndex;
using model::TextRange;
using model::TextSize;

// An assignment of a function value to a two-name field path (t.f = function ... end).
struct FieldAssignment {
  // Whether the root name resolves from the scope to a symbol, and which.
  std::optional<SymbolIndex> root_symbol;
  std::string root;
  std::string field;
  TableIndex table;
  ExprId value;
  ScopeIndex scope;
  std::uint32_t statement_index = 0;
  TextSize target_start = 0;
  TextSize target_end = 0;
  TextSize value_start = 0;
  TextSize value_end = 0;
  bool field_existed = false;
  bool existing_typed_while_unannotated = false;
  bool existing_optional = false;
  bool method_owner = false;
  bool in_function = false;
  std::uint8_t flag = 0;
  friend bool operator==(const FieldAssignment&, const FieldAssignment&) = default;
};

// One assignment to a table field, in statement order. A `function t.f() end` header is
// recorded too, marked and not numbered: the duplicate-write rule and the harvest's
// first-write ranges read assignments only.
struct FieldWrite {
  std::string receiver;
  std::string field;
  TableIndex table;
  ScopeIndex scope;
  std::uint32_t seq = 0;
  model::TextRange target;
  // The name at the root of the target (`a` in `a.b.c = 1` and `function a.b:c() end`)
  // and the assigned expression (a `function` header's literal).
  std::string root;
  ExprId value;
  bool function_header = false;
  friend bool operator==(const FieldWrite&, const FieldWrite&) = default;
};

// A condition the walk met (if, while, until): its kind word, scope (none for
// kind 0), expression and range, and two flag bytes (loop; else returns).
struct ConditionRecord {
  std::uint8_t kind = 0;
  std::optional<ScopeIndex> scope;
  ExprId expr;
  TextSize start = 0;
  TextSize end = 0;
  std::uint8_t flag_a = 0;
  std::uint8_t flag_b = 0;
  friend bool operator==(const ConditionRecord&, const ConditionRecord&) = default;
};

// A bound expression of a numeric for, with its range.
struct NumericForBound {
  ExprId expr;
  TextSize start = 0;
  TextSize end = 0;
  friend bool operator==(const NumericForBound&, const NumericForBound&) = default;
};

// A cast comment whose name resolves to no variable.
struct CastTarget {
  std::string name;
  TextSize start = 0;
  TextSize end = 0;
  ScopeIndex scope;
  friend bool operator==(const CastTarget&, const CastTarget&) = default;
};

// The root reference of a field target and the range of its first field name.
struct FieldNameSite {
  ExprId root;
  TextRange name;
  friend bool operator==(const FieldNameSite&, const FieldNameSite&) = default;
};

struct IrResult {
  // Chunked: a file with many writes appends thousands of these large records, and a
  // growing vector would move every earlier one at each doubling.
  model::ChunkedVec<FieldAssignment> field_assignments;
  std::vector<FieldWrite> field_writes;
  std::vector<ConditionRecord> conditions;
  std::vector<NumericForBound> numeric_for_bounds;
  std::vector<CastTarget> unresolved_cast_targets;
  // Scopes where the secret-context chain stops.
  model::IdSet<ScopeIndex> chain_stop_scopes;
  // Store field values the file's own assignments took over: the value to (table, field).
  model::IdMap<ExprId, std::pair<TableIndex, std::string>> detached_fields;
  // File class tables linked to the store class of the same name, and the reverse lists.
  model::IdMap<TableIndex, TableIndex> class_links;
  // File tables linked onto the store table they stand for (the first link stays); kept
  // so that readers of a finished analysis can follow a file table to the store's.
  model::IdMap<TableIndex, TableIndex> stub_table_links;
  model::IdMap<TableIndex, std::vector<TableIndex>> linked_tables;
  // Methods' owner class names, and the methods a class names as its constructor (the
  // annotation rules read both).
  model::IdMap<FunctionIndex, std::string> method_owner_names;
  model::IdSet<FunctionIndex> constructor_methods;
  // Locals declared with a type; those declared `T!`.
  model::IdMap<SymbolIndex, core::ValueType> declared_local_types;
  // The functions whose `...` has a `---@param` (inlay hints leave their `...` unhinted).
  model::IdSet<FunctionIndex> annotated_vararg_functions;
  model::IdSet<SymbolIndex> non_nil_locals;
  // Symbols bound to a class table: names a class declaration binds, and `self` of a
  // method defined on a class.
  model::IdMap<SymbolIndex, TableIndex> symbol_classes;
  // `function a.b…` declarations: the value of the root name and the first field name.
  std::vector<FieldNameSite> function_name_roots;
  // (table, field) pairs whose definitions type resolution settled after its iterations.
  model::TableFieldSet resolved_field_writes;
  // (class table, field) pairs the code assigns through a local declared as that class.
  model::TableFieldSet late_class_fields;
};

// ---- records the walk leaves for type resolution

// A two-name field target whose root denotes no table yet (Later.x = v). The annotation
// facts are boxed: few writes carry one, and a locale file lists thousands of these.
struct PendingRootField {
  std::string root;
  std::string field;
  core::BoxedOptional<std::string> annotation_text;
  core::BoxedOptional<annotations::AnnotationType> annotation;
  core::BoxedOptional<core::ValueType> declared_type;
  ExprId value;
  ScopeIndex scope;
  // The root's version visible at the scope (0 when the root resolves to nothing).
  std::uint64_t root_version = 0;
  std::uint32_t statement_index = 0;
  TextSize target_start = 0;
  TextSize target_end = 0;
  TextSize value_start = 0;
  TextSize value_end = 0;
  bool non_nil = false;
  bool function_literal = false;
  bool bracket_target = false;
  bool in_function = false;
  friend bool operator==(const PendingRootField&, const PendingRootField&) = default;
};

// A target of three or more names that could not be followed to a table (a.b.c = v).
struct PendingPathField {
  std::string root;
  std::vector<std::string> middle;
  std::string field;
  ExprId value;
  ScopeIndex scope;
  bool bracket_target = false;
  friend bool operator==(const PendingPathField&, const PendingPathField&) = default;
};

// Who writes a field of a store table: a file symbol at a version, or the
// second-to-last name of a longer path with the table that holds it.
struct SymbolWriter {
  SymbolIndex symbol;
  std::uint64_t version = 0;
  friend bool operator==(const SymbolWriter&, const SymbolWriter&) = default;
};
struct PathWriter {
  std::string name;
  TableIndex table;
  friend bool operator==(const PathWriter&, const PathWriter&) = default;
};
struct SharedFieldWrite {
  std::string field;
  std::variant<SymbolWriter, PathWriter> writer;
  ExprId value;
  TableIndex table;
  std::optional<TextRange> target;
  friend bool operator==(const SharedFieldWrite&, const SharedFieldWrite&) = default;
};

// An inferred return-only overload position whose type resolution fills in.
struct PendingReturnEntry {
  std::vector<ExprId> exprs;
  std::vector<ExprId> second;
  FunctionIndex function;
  std::uint64_t overload = 0;
  std::uint64_t position = 0;
  // Types the expressions had in earlier iterations, no repeats; only grows.
  std::vector<core::ValueType> known_types;
  friend bool operator==(const PendingReturnEntry&, const PendingReturnEntry&) = default;
};

// ---- the statement handlers' records

// `local t = type(x) == "string"`: the tested symbol, the type name and whether `==`.
struct TypeTestAlias {
  std::string type_name;
  SymbolIndex tested;
  bool equal = false;
  friend bool operator==(const TypeTestAlias&, const TypeTestAlias&) = default;
};

// `t[k] = v` whose receiver denotes no file table: the name, the scope and the value.
struct UnresolvedDynamicWrite {
  std::string name;
  ScopeIndex scope;
  ExprId value;
  friend bool operator==(const UnresolvedDynamicWrite&, const UnresolvedDynamicWrite&) = default;
};

// `t[k] = v` as three expressions.
struct DynamicKeyWrite {
  ExprId receiver;
  ExprId key;
  ExprId value;
  friend bool operator==(const DynamicKeyWrite&, const DynamicKeyWrite&) = default;
};

// A field path a statement assigned, with the scope of the statement.
struct AssignedFieldPath {
  std::vector<std::string> path;
  ScopeIndex scope;
  friend bool operator==(const AssignedFieldPath&, const AssignedFieldPath&) = default;
};

// A stub table and the value whose file table is linked onto it after the walk.
struct PendingStubLink {
  TableIndex stub;
  ExprId value;
  friend bool operator==(const PendingStubLink&, const PendingStubLink&) = default;
};

// ---- the walk's bookkeeping

// `a.b.c = v`: the three names, the value, the scope, the target's range and bracket form.
struct ThreeSegmentPath {
  std::array<std::string, 3> names;
  ExprId value;
  ScopeIndex scope;
  TextRange target;
  bool bracket = false;
  friend bool operator==(const ThreeSegmentPath&, const ThreeSegmentPath&) = default;
};

// The values a multi-value assignment took from one call: (result index, symbol) and the call's range.
struct CorrelatedReturn {
  std::vector<std::pair<std::uint64_t, SymbolIndex>> results;
  TextRange call;
  friend bool operator==(const CorrelatedReturn&, const CorrelatedReturn&) = default;
};

// Captured locals: a local by its declaration offset and name; where it is assigned.
struct CaptureKey {
  TextSize declaration = 0;
  std::string name;
  friend bool operator==(const CaptureKey&, const CaptureKey&) = default;
};
struct CaptureKeyHash {
  std::size_t operator()(const CaptureKey& k) const noexcept {
    return core::hash_id_pair(k.declaration, std::hash<std::string_view>{}(k.name));
  }
};
struct AssignmentSite {
  // Start of the function that holds the assignment; none at file level.
  std::optional<TextSize> function;
  TextSize start = 0;
  TextSize end = 0;
  friend bool operator==(const AssignmentSite&, const AssignmentSite&) = default;
};
struct CaptureEntry {
  std::optional<TextSize> declaring_function;
  std::vector<AssignmentSite> sites;
  friend bool operator==(const CaptureEntry&, const CaptureEntry&) = default;
};
using CaptureMap = std::unordered_map<CaptureKey, CaptureEntry, CaptureKeyHash>;
// The captured locals in declaration order, each with what the ones up to it reach: a site
// in a function other than the declaring one, and the latest end of a site in the declaring
// one. A body starting where none reaches gets no entry version, unwalked.
struct CaptureReach {
  TextSize declaration = 0;
  bool foreign_site = false;
  TextSize own_site_end = 0;
  friend bool operator==(const CaptureReach&, const CaptureReach&) = default;
};
// Where an entry version of a captured local came from.
struct EntryVersionSource {
  std::uint64_t outer_version = 0;
  ExprId reference;
  ScopeIndex scope;
  bool flag = false;
  friend bool operator==(const EntryVersionSource&, const EntryVersionSource&) = default;
};
// An entry version (symbol, version index) with its source.
struct EntryVersionRecord {
  SymbolIndex symbol;
  std::uint64_t version = 0;
  EntryVersionSource source;
  friend bool operator==(const EntryVersionRecord&, const EntryVersionRecord&) = default;
};

// A call statement narrowed an `a.b` argument: the two names, the call's argument
// expressions, the scope and the call.
struct PendingFieldNarrowing {
  std::string root;
  std::string field;
  std::vector<ExprId> arguments;
  ScopeIndex scope;
  ExprId call;
  friend bool operator==(const PendingFieldNarrowing&, const PendingFieldNarrowing&) = default;
};

// After a chain whose branch returned on `A`, the key symbol is implied by the symbols of `A`.
struct SymbolGroupFact {
  std::vector<SymbolIndex> symbols;
  SymbolIndex key;
  ScopeIndex scope;
  friend bool operator==(const SymbolGroupFact&, const SymbolGroupFact&) = default;
};

// While active, condition facts recorded by narrowing hold up to `end_offset` (an
// `assert` or the code after an if-chain whose branches return).
struct AssertionWindow {
  bool active = false;
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  TextSize end_offset = 0;
  friend bool operator==(const AssertionWindow&, const AssertionWindow&) = default;
};

// The type that other files' writes give a store field (cross-file resolution), given the
// field's store value expression and its writer records in other files; none when it does
// not apply.
using DeferredFieldResolver = std::function<std::optional<core::ValueType>(
    const model::StoreRef&, model::ExprId value, std::span<const model::WriterEntry>)>;

struct IrState {
  // Narrowing as the build reaches it; none means the defaults.
  std::shared_ptr<const ir::NarrowingHooks> narrowing_hooks;
  // None answers "does not apply".
  DeferredFieldResolver resolve_deferred;
  // Whether a store field is still a placeholder (cross-file resolution); none: never.
  std::function<bool(const model::FieldInfo&, const model::PreResolvedGlobals&)> field_is_unknown;
  // The walk's `conditional` flag of the block being walked.
  bool conditional = false;
  // Keys the file beside its path in writer records.
  std::uint8_t file_kind = 0;
  bool backward_param_types = true;
  bool correlated_return_overloads = true;

  // For type resolution.
  model::ChunkedVec<PendingRootField> pending_root_fields;
  model::ChunkedVec<PendingPathField> pending_path_fields;
  std::vector<SharedFieldWrite> shared_table_field_writes;
  std::vector<PendingReturnEntry> pending_overload_returns;

  // Functions: a body scope's start offset, repeated parameter names (offset to count).
  // The starts are by scope index (a file's scopes are dense), not a map node per function.
  static constexpr TextSize NO_BODY_START = ~TextSize{0};
  std::vector<TextSize> scope_start_offsets;
  void set_body_start(ScopeIndex body, TextSize start) {
    const auto at = static_cast<std::size_t>(body.value());
    if (at >= scope_start_offsets.size()) scope_start_offsets.resize(at + 1, NO_BODY_START);
    scope_start_offsets[at] = start;
  }
  std::optional<TextSize> body_start(ScopeIndex scope) const {
    const auto at = static_cast<std::size_t>(scope.value());
    if (at >= scope_start_offsets.size() || scope_start_offsets[at] == NO_BODY_START) return std::nullopt;
    return scope_start_offsets[at];
  }
  model::OffsetMap<std::uint64_t> duplicate_parameters;
  // Assignment targets: three-name paths, a target name's offset to the value assigned,
  // targets whose value has a declared type, values that read their own target.
  model::ChunkedVec<ThreeSegmentPath> three_segment_paths;
  model::OffsetLog<ExprId> target_value_offsets;
  model::OffsetLogSet declared_target_offsets;
  model::IdSet<ExprId> self_referencing_values;
  // `---@correlated` groups, and the symbols a multi-value call assignment fed.
  std::vector<std::vector<SymbolIndex>> correlated_groups;
  model::IdMap<SymbolIndex, CorrelatedReturn> correlated_returns;
  // Path values changed in nested scopes, per scope (key to the stamp of its last change).
  model::PerScope<model::TargetMap<std::uint64_t>> path_change_stamps;
  std::uint64_t path_change_counter = 0;
  // Per scope, the file symbols that got a version there, with the version, in creation
  // order: block ends look at what changed instead of at every symbol.
  PerScopeLog<model::VersionKey> scope_versions;
  void note_version(SymbolIndex symbol, std::uint64_t version, ScopeIndex scope) {
    if (!symbol.is_global()) scope_versions.push(scope, {symbol, version});
  }
  // Captured locals found before the walk, and the entry versions made from them.
  CaptureMap capture_map;
  model::StringSet captured_names;
  std::vector<CaptureReach> capture_reach;
  // In creation order, each version once (entry versions are appended, never replaced): a
  // list, where a map cost a node per closure and the merges a pointer chase per entry.
  std::vector<EntryVersionRecord> entry_version_sources;
  // Start offsets of the cast comments already applied (one comment may be offered twice).
  model::IdSet<TextSize> applied_cast_offsets;
  // Functions given return-only overloads inferred from their return statements.
  model::IdSet<FunctionIndex> inferred_overload_functions;

  // Returns, call statements and if-chains (a bit per function: most functions return).
  model::DenseIdSet<FunctionIndex> functions_with_return;
  // `if not x then x = ... end`: x (a parameter defaulted so may arrive as nil).
  model::IdSet<SymbolIndex> lazily_assigned_symbols;
  // Tables whose bracket index tells nothing of the key's type (no step marks one yet).
  model::IdSet<TableIndex> key_demand_exempt_tables;
  // A call's start offset whose result a variable held, to the call that narrowed it.
  model::OffsetMap<ExprId> narrowed_call_results;
  // Narrowing calls whose argument position came from methods found by name.
  model::IdSet<ExprId> guessed_narrowing_calls;
  std::vector<PendingFieldNarrowing> pending_field_narrowings;
  AssertionWindow assertion_window;
  std::vector<SymbolGroupFact> symbol_group_facts;
  // Per scope, the positions of its ScopeRange entries in the context's list; filled up
  // to `indexed_scope_ranges` (ranges are appended, so the index catches up on use).
  PerScopeLog<std::uint32_t> scope_range_positions;
  std::size_t indexed_scope_ranges = 0;
  // ---- what the statement handlers record
  // Tables merged into a class table (source to target); links onto stub tables queued
  // for after the walk.
  model::IdMap<TableIndex, TableIndex> merged_tables;
  std::vector<PendingStubLink> pending_stub_links;
  // (table, field) pairs that `---@field` declared on a class.
  model::TableFieldSet declared_class_fields;
  // `local t = type(x)`, `local b = type(x) == "table"`.
  model::IdMap<SymbolIndex, SymbolIndex> type_of_aliases;
  model::IdMap<SymbolIndex, TypeTestAlias> type_test_aliases;
  // Names defined through the game's `_G`.
  model::StringSet g_defined_names;
  // Symbols whose fields receive function definitions.
  model::IdSet<SymbolIndex> function_root_symbols;
  std::vector<FieldNameSite> field_name_sites;
  model::ChunkedVec<AssignedFieldPath> assigned_field_paths;
  // Path keys whose values narrowing keeps per list; emptied lists are dropped.
  std::map<std::uint64_t, std::vector<model::FactTarget>> field_path_key_lists;
  std::vector<UnresolvedDynamicWrite> unresolved_dynamic_writes;
  std::vector<DynamicKeyWrite> dynamic_key_writes;
  // A version of a file symbol assigned over a game global, with that global.
  model::IdPairMap<SymbolIndex, std::uint64_t, SymbolIndex> stub_global_overrides;
  // The static values whose tables `table_for_static_value` made.
  model::StringMap<TableIndex> static_value_tables;
};

}  // namespace orvane::engine::analysis
