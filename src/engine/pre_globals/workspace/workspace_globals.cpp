// Symbols of the workspace globals and the pending-value fix-point.
#include "engine/pre_globals/workspace/workspace_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

void resolve_workspace_globals(WorkspaceBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                               const BuildContext& context) {
  WorkspaceGlobalsRun run;
  resolve_assigned_fields(builder, globals, context, run);
}
void run_pending_fixpoint(WorkspaceBuilder&, WorkspaceGlobalsRun&) {}
std::optional<core::ValueType> declared_global_type(const WorkspaceBuilder&, std::string_view) { return std::nullopt; }
bool is_stub_global(const model::PreResolvedGlobals&, std::string_view) { return false; }
std::optional<core::ValueType> reference_path_type(WorkspaceBuilder&, std::span<const std::string>) {
  return std::nullopt;
}
bool resolve_pending_value(WorkspaceBuilder&, WorkspaceGlobalsRun&, const PendingValue&, bool&) { return false; }
void record_field_definition_sites(WorkspaceBuilder&, ExprId, const std::optional<core::ValueType>&,
                                   const annotations::ExternalGlobal&, std::string_view) {}
void merge_field_definition_sites(WorkspaceBuilder&, TableIndex, std::string_view, const annotations::ExternalGlobal&) {}
void apply_class_declarations(WorkspaceBuilder&, std::span<const annotations::ClassDeclaration>) {}
void apply_fun_aliases(WorkspaceBuilder&, std::span<const annotations::ClassDeclaration>) {}
void apply_default_call_functions(WorkspaceBuilder&, const std::unordered_set<std::string>&) {}

}  // namespace orvane::engine::pre_globals::workspace
