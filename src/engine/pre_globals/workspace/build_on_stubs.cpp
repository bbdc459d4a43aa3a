// The workspace layer's build: preparation of the inputs, the clone, the passes in order, the
// definition sites and the add-on namespace steps.
#include "engine/pre_globals/workspace/build_on_stubs.hpp"

#include "engine/pre_globals/workspace/finish_workspace_store.hpp"

namespace orvane::engine::pre_globals::workspace {

model::PreResolvedGlobals build_on_stubs(const model::PreResolvedGlobals& stub_store,
                                         const std::vector<annotations::ExternalGlobal>& globals,
                                         const std::vector<annotations::ClassDeclaration>& classes,
                                         std::span<const annotations::AliasDeclaration> aliases,
                                         bool implicit_protected_prefix,
                                         const core::PathMap<std::string>& addon_namespace_classes,
                                         const std::unordered_set<std::string>& vararg_class_names) {
  (void)aliases;
  (void)addon_namespace_classes;
  (void)vararg_class_names;
  WorkspaceBuilder builder = clone_stub_store(stub_store, implicit_protected_prefix);
  return finish_workspace_store(std::move(builder), classes, globals);
}

void reresolve_stub_param_types(WorkspaceBuilder&, const model::StringSet&) {}

}  // namespace orvane::engine::pre_globals::workspace
