// What type resolution leaves for later readers (ResolveResult) and its own
// working state (ResolveState, dropped by into_result).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

namespace resolve {
class ResolveHooks;
}  // namespace resolve

struct DependencyFile {
  std::string path;
  std::uint8_t tag = 0;
  friend bool operator==(const DependencyFile&, const DependencyFile&) = default;
};
// Keyed by the file's text (the build sets the keys), so equal texts iterate the set alike.
struct DependencyFileHash {
  std::uint64_t key0 = 0;
  std::uint64_t key1 = 0;
  std::size_t operator()(const DependencyFile& f) const noexcept {
    return core::hash_id_pair(core::path_key_hash(f.path) ^ key0, (static_cast<std::uint64_t>(f.tag) * 31) ^ key1);
  }
};
struct DependencyFileEq {
  bool operator()(const DependencyFile& a, const DependencyFile& b) const noexcept {
    return a.tag == b.tag && core::path_key_equal(a.path, b.path);
  }
};

// Where a field definition was applied, kept for the queries.
struct FieldDefSite {
  // 1: a field definition.
  std::uint64_t kind = 1;
  model::SymbolIndex symbol;
  std::string receiver_name;
  std::string field_name;
  model::TableIndex table;
  model::ExprId value_expr;
  model::ScopeIndex scope;
  std::array<std::uint32_t, 5> positions{};
  // The target table or one of its ancestors had a field of that name already.
  bool already_defined = false;
  std::array<bool, 3> flags{};
  friend bool operator==(const FieldDefSite&, const FieldDefSite&) = default;
};

// What the field lookups made for one expression went through; for a call, also
// the function the call resolved to.
struct FieldLookupDeps {
  std::vector<model::TableIndex> tables;
  std::optional<model::FunctionIndex> function;
  friend bool operator==(const FieldLookupDeps&, const FieldLookupDeps&) = default;
};

struct ResolveResult {
  // A reference's source offset to the version it was rebound to.
  model::OffsetMap<std::uint64_t> reference_rebinds;
  // Table to the parent that field lookups follow.
  model::IdMap<model::TableIndex, model::TableIndex> table_parent_links;
  // Shared table to the file's tables that override it.
  model::IdMap<model::TableIndex, std::vector<model::TableIndex>> class_overrides;
  model::IdMap<model::ExprId, core::ValueType> field_access_overrides;
  model::IdSet<model::TableIndex> late_keyed_tables;
  model::TableFieldSet mixin_typed_fields;
  // Writer files whose facts the resolution used.
  using DependencySet = std::unordered_set<DependencyFile, DependencyFileHash, DependencyFileEq>;
  DependencySet dependency_files;
  bool resolution_finished = false;
  // Scope to the event payload types applied in it (read when a vararg value is typed).
  model::IdMap<model::ScopeIndex, std::vector<core::ValueType>> scope_event_payloads;
  std::vector<FieldDefSite> field_def_sites;
  // Parameter to the marks of the call-site facts its type was inferred from.
  model::IdMap<model::SymbolIndex, std::vector<std::uint32_t>> inferred_param_marks;
  // Unannotated parameters typed from their callers' arguments and their function's use of
  // them: a guess, which no check of a value against a parameter takes for a declaration.
  model::IdSet<model::SymbolIndex> inferred_params;
  // Field reads that resolution excused.
  model::IdSet<model::ExprId> excused_field_accesses;
};

// One memo entry of resolve_expr: it holds a type while its stamp is the memo's
// current stamp, so emptying the whole memo is one increment.
struct MemoEntry {
  core::ValueType type;
  std::uint32_t stamp = 0;
};

// A write `t[key] = value` of a table filled with the append idiom.
struct BracketWrite {
  model::ExprId key;
  model::ExprId value;
  friend bool operator==(const BracketWrite&, const BracketWrite&) = default;
};

// An argument position of a call; the index counts from 0.
struct CallArgPosition {
  model::ExprId call;
  std::uint64_t index = 0;
  friend bool operator==(const CallArgPosition&, const CallArgPosition&) = default;
};

// A field of a shared class table.
struct ClassFieldRef {
  model::TableIndex table;
  std::string name;
  friend bool operator==(const ClassFieldRef&, const ClassFieldRef&) = default;
};

struct ResolveState {
  // What resolution asks of the subsystems above it; none means the defaults.
  std::shared_ptr<const resolve::ResolveHooks> hooks;
  std::uint64_t resolve_expr_calls = 0;
  std::uint64_t resolve_depth = 0;
  std::uint64_t memo_generation = 0;
  // One flag per own expression while it is being resolved.
  std::vector<bool> expr_in_progress;
  bool late_phase_flag = false;
  bool final_propagation_active = false;
  // One entry per own expression that existed at the set-up.
  std::vector<MemoEntry> memo;
  // Never 0, so a zero stamp is never current.
  std::uint32_t memo_stamp = 1;
  // Ids without a memo entry (shared, or pushed after the set-up) while they are being resolved.
  model::IdSet<model::ExprId> unmemoised_in_progress;
  // Call expression to the type its resolved type is widened with.
  model::IdMap<model::ExprId, core::ValueType> call_result_widenings;
  // For measurements: memo hits, whole-memo clears and passes of the inner phase.
  std::uint64_t memo_hits = 0;
  std::uint64_t memo_clears = 0;
  std::uint64_t inner_passes = 0;
  // Functions still waiting for correlated return overloads; none before the first try.
  std::optional<std::vector<model::FunctionIndex>> correlated_return_candidates;
  // Functions whose overloads were extended from a called function's.
  model::IdSet<model::FunctionIndex> forwarded_return_functions;
  // A shared value expression to the constant made from its cross-file type (none: no type).
  model::IdMap<model::ExprId, std::optional<model::ExprId>> shared_value_substitutes;
  // A shared unnamed table to the file-local table that stands for it in this file:
  // the first local table assigned to a field the store types with it.
  model::IdMap<model::TableIndex, model::TableIndex> shared_table_local_copies;
  // Per expression, what its field lookups went through.
  model::IdMap<model::ExprId, FieldLookupDeps> field_lookup_deps;
  // The bracket writes of each table whose bracket writes all append, in source order.
  model::IdMap<model::TableIndex, std::vector<BracketWrite>> table_bracket_writes;
  // Event payload types by the caller's two keys (length-prefixed and joined).
  model::StringMap<std::vector<core::ValueType>> event_payload_memo;
  // Tables written with keys other than the append form, and tables reopened for appends;
  // their bracket reads may give `any`.
  model::IdSet<model::TableIndex> dynamic_key_tables;
  // Reopened tables that had positional items.
  model::IdSet<model::TableIndex> reopened_tables;
  // Built once at set-up: per plain table, the call positions it is handed to (call order,
  // then argument order), and per recorded argument expression its call position.
  model::IdMap<model::TableIndex, std::vector<CallArgPosition>> stores_into_calls;
  model::IdMap<model::ExprId, CallArgPosition> stores_into_targets;
  // A class field's value expression to the constant holding its cross-file type (none: no type).
  model::IdMap<model::ExprId, std::optional<model::ExprId>> field_value_substitutes;
  // A class field's value expression to the shared class field it feeds.
  model::IdMap<model::ExprId, ClassFieldRef> class_field_value_exprs;
  // A class field's value expression to a constant of the shared map table it holds.
  model::IdMap<model::ExprId, model::ExprId> field_value_table_substitutes;
  // Fields whose type the cross-file fallback lookup replaced.
  model::TableFieldSet deferred_typed_fields;
  // Definitions whose table substitute stands alone: their value tables hold mixed elements.
  model::IdSet<model::ExprId> mixed_element_fields;
  // Value expressions that never count among a field's values.
  model::IdSet<model::ExprId> excluded_value_exprs;
  // The field names of the IR's pending root-field definitions, and the list length they
  // were read from (the list only changes when the closing phase takes it).
  model::StringSet pending_field_names;
  std::size_t pending_field_names_from = 0;
};

}  // namespace orvane::engine::analysis
