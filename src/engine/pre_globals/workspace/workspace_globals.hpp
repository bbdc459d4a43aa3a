// The workspace globals' symbols and pending values: the lookups the workspace passes share,
// the pending-value fix-point and the adapters of the shared annotation passes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "core/open_set.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// A value whose type waits for other globals, and the global symbol it types.
struct PendingValue {
  annotations::FieldValueKind value;
  SymbolIndex symbol;
};

// A class global whose table combined with its declared type: (name, table, new symbol).
struct CombinedClassGlobal {
  std::string name;
  TableIndex table;
  SymbolIndex symbol;
};

// Scratch state of one `resolve_workspace_globals` run, shared by both halves.
struct WorkspaceGlobalsRun {
  // Seen-tests only, so open-addressed: a node-based set paid an allocation per key.
  core::OpenSet<SymbolIndex, core::IdHash> new_value_symbols;
  core::OpenSet<SymbolIndex, core::IdHash> sourced_value_symbols;
  std::vector<PendingValue> pending;
  std::vector<CombinedClassGlobal> combined_class_globals;
};

// Symbols of global functions, values, tables and classes, the pending values and their
// fix-point, then the assigned fields and the closing steps. The first declaration of a function
// global's name decides, and a name either global map binds is never replaced; `call_created`
// values keep their call's start and are never fed by the fix-point, which ends at the first
// pass that changes nothing. Table and class globals get their symbols in table-id order, then
// by name bytes, as in the stub build, so equal inputs give equal ids.
void resolve_workspace_globals(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                               const BuildContext& context);

// The second half: fields assigned calls, references and literals, the closing steps and the
// second fix-point run (run by `resolve_workspace_globals` after its first half). A field made
// here replaces the old record, with a new constant expression and `weak` set; a field with a
// concrete declared type, or none, is never replaced, and one with a written type text survives
// the literal walk.
void resolve_assigned_fields(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                             const BuildContext& context, WorkspaceGlobalsRun& run);

// Runs the fix-point over `run.pending` until nothing changes.
void run_pending_fixpoint(WorkspaceBuilder& builder, WorkspaceGlobalsRun& run);

std::optional<core::ValueType> declared_global_type(const WorkspaceBuilder& builder, std::string_view name);
bool is_stub_global(const model::PreResolvedGlobals& stub_store, std::string_view name);
std::optional<core::ValueType> reference_path_type(WorkspaceBuilder& builder, std::span<const std::string> segments);
// One fix-point step: true keeps the entry; sets `changed` when it typed or sourced a symbol.
bool resolve_pending_value(WorkspaceBuilder& builder, WorkspaceGlobalsRun& run, const PendingValue& entry,
                           bool& changed);

void record_field_definition_sites(WorkspaceBuilder& builder, ExprId expr, const std::optional<core::ValueType>& type,
                                   const annotations::ExternalGlobal& global, std::string_view field_name);
void merge_field_definition_sites(WorkspaceBuilder& builder, TableIndex table, std::string_view field_name,
                                  const annotations::ExternalGlobal& global);

// Adapters of the shared annotation passes over the builder.
void apply_class_declarations(WorkspaceBuilder& builder, std::span<const annotations::ClassDeclaration> classes);
void apply_fun_aliases(WorkspaceBuilder& builder, std::span<const annotations::ClassDeclaration> classes);
void apply_default_call_functions(WorkspaceBuilder& builder, const std::unordered_set<std::string>& names);

}  // namespace orvane::engine::pre_globals::workspace
