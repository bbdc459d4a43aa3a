// The workspace layer's build: preparation of the inputs beside the clone, the passes in order
// beside the class indexes and the declared definition sites, the finish, the other definition
// sites and the add-on namespace steps.
#include "engine/pre_globals/workspace/build_on_stubs.hpp"

#include <optional>
#include <utility>

#include <tbb/parallel_invoke.h>

#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/store_preparation.hpp"
#include "engine/pre_globals/addon_namespace.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/class_lineage.hpp"
#include "engine/pre_globals/instance_tables.hpp"
#include "engine/pre_globals/shared/placeholder_pruning.hpp"
#include "engine/pre_globals/shared/register_classes.hpp"
#include "engine/pre_globals/shared/type_declaration_view.hpp"
#include "engine/pre_globals/stub_store_finish.hpp"
#include "engine/pre_globals/workspace/factory_function_names.hpp"
#include "engine/pre_globals/workspace/finish_class_indexes.hpp"
#include "engine/pre_globals/workspace/finish_workspace_store.hpp"
#include "engine/pre_globals/workspace/workspace_definition_sites.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"
#include "engine/pre_globals/workspace/workspace_tables.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

// The stub store's anchored paths and those of the workspace globals.
annotations::NamePathSet build_on_stubs_anchored_paths(const model::PreResolvedGlobals& stub_store,
                                                  const annotations::GlobalLists& globals) {
  annotations::NamePathSet paths = stub_store.anchored_paths;
  for (std::vector<std::string> path : anchored_name_paths(globals)) paths.insert(std::move(path));
  return paths;
}

// The stub store's factory functions and the workspace's class producers.
annotations::StringKeySet build_on_stubs_class_producers(const model::PreResolvedGlobals& stub_store,
                                                    const annotations::GlobalLists& globals,
                                                    std::span<const annotations::ClassDeclaration> classes) {
  // The workspace's set is taken whole and the stub store's few names join it: the other way
  // round copied every workspace name into a set grown from the stub names.
  annotations::StringKeySet producers = annotations::class_producer_names(globals, classes);
  const model::StringSet& stub_names = factory_function_names(stub_store);
  producers.insert(stub_names.begin(), stub_names.end());
  return producers;
}

annotations::StringKeySet build_on_stubs_class_names(const std::vector<annotations::ClassDeclaration>& classes) {
  annotations::StringKeySet names;
  names.reserve(classes.size());
  for (const annotations::ClassDeclaration& declaration : classes) names.insert(declaration.name);
  return names;
}

shared::TypeDeclarationView build_on_stubs_type_view(WorkspaceBuilder& builder) {
  return shared::TypeDeclarationView{builder.classes,
                                     builder.scopes,
                                     builder.symbols,
                                     builder.functions,
                                     builder.tables,
                                     builder.exprs,
                                     builder.aliases,
                                     builder.alias_string_literals,
                                     builder.alias_fun_types,
                                     builder.parameterized_aliases,
                                     builder.alias_generic_constraints,
                                     builder.tuple_form_aliases,
                                     builder.alias_locations};
}

// The workspace's inputs as the passes read them: the globals regrouped and their enum
// assignments expanded, the class declarations merged. Made in place and never moved: the
// lists it holds may be views into the caller's inputs or into each other.
struct PreparedInputs {
  PreparedInputs(const model::PreResolvedGlobals& stub_store, const annotations::GlobalLists& globals,
                 const std::vector<annotations::ClassDeclaration>& classes)
      : anchored_paths(build_on_stubs_anchored_paths(stub_store, globals)),
        class_names(build_on_stubs_class_names(classes)),
        producers(build_on_stubs_class_producers(stub_store, globals, classes)),
        regrouped(annotations::expand_constructed_members(
            globals, annotations::TemplateTestContext{
                         [&stub_store](std::string_view name) { return stub_store.classes.contains(name); },
                         class_names, producers})),
        merged(annotations::merge_declared_annotations(classes, anchored_paths)),
        prepared(annotations::expand_enum_assignments(regrouped.get(), anchored_paths)) {}
  PreparedInputs(const PreparedInputs&) = delete;
  PreparedInputs& operator=(const PreparedInputs&) = delete;

  std::span<const annotations::ClassDeclaration> declarations() const { return merged.get(); }
  const annotations::GlobalLists& globals() const { return prepared.get(); }

  annotations::NamePathSet anchored_paths;
  annotations::StringKeySet class_names;
  annotations::StringKeySet producers;
  annotations::PreparedLists regrouped;
  annotations::MergedDeclarations merged;
  annotations::PreparedLists prepared;
};

// The passes in their order, from the classes and aliases to the workspace globals. The
// context is made from the prepared inputs alone and first read by the tables step: it is made
// beside the two passes before that.
void run_passes(WorkspaceBuilder& builder, const model::PreResolvedGlobals& stub_store, const PreparedInputs& inputs,
                std::span<const annotations::AliasDeclaration> aliases,
                const std::unordered_set<std::string>& vararg_class_names,
                const WorkspaceBuildStepObserver& after_step) {
  auto step_done = [&](std::string_view step) {
    if (after_step) after_step(step);
  };
  const std::span<const annotations::ClassDeclaration> declarations = inputs.declarations();
  const annotations::GlobalLists& workspace_globals = inputs.globals();
  std::optional<BuildContext> built_context;
  tbb::parallel_invoke([&] { built_context.emplace(build_context(workspace_globals, declarations)); },
                       [&] {
                         shared::NameSet registered;
                         {
                           shared::TypeDeclarationView types = build_on_stubs_type_view(builder);
                           registered = shared::register_classes(declarations, aliases, types,
                                                                 /*merge_in_place=*/true, /*extend_aliases=*/true);
                         }
                         if (!registered.empty()) {
                           reresolve_stub_param_types(builder,
                                                      model::StringSet(registered.begin(), registered.end()));
                         }
                         step_done("classes and aliases");
                         apply_fun_aliases(builder, declarations);
                         step_done("fun aliases");
                       });
  BuildContext& context = *built_context;
  build_workspace_tables(builder, workspace_globals, declarations, context);
  step_done("workspace tables");
  apply_class_declarations(builder, declarations);
  step_done("class declarations");
  // Only tables the workspace added are normalised.
  const std::uint64_t stub_tables = stub_store.tables.len();
  link_class_mixins(builder.tables, builder.classes, builder.global_tables, workspace_globals);
  shared::prune_inherited_placeholder_fields(declarations, builder.classes, builder.tables,
                                             builder.declared_class_fields, builder.field_locations);
  mark_declared_class_tables(builder.tables, builder.classes, declarations);
  normalize_instance_tables(builder.tables, builder.exprs, builder.declared_class_fields, builder.field_locations,
                            stub_tables);
  apply_default_call_functions(builder, vararg_class_names);
  step_done("class tables");
  resolve_workspace_globals(builder, workspace_globals, context);
  normalize_instance_tables(builder.tables, builder.exprs, builder.declared_class_fields, builder.field_locations,
                            stub_tables);
  step_done("workspace globals");
}

}  // namespace

model::PreResolvedGlobals build_on_stubs_observed(const model::PreResolvedGlobals& stub_store,
                                                  const annotations::GlobalLists& globals,
                                                  const std::vector<annotations::ClassDeclaration>& classes,
                                                  std::span<const annotations::AliasDeclaration> aliases,
                                                  bool implicit_protected_prefix,
                                                  const core::PathMap<std::string>& addon_namespace_classes,
                                                  const std::unordered_set<std::string>& vararg_class_names,
                                                  const WorkspaceBuildStepObserver& after_step) {
  auto step_done = [&](std::string_view step) {
    if (after_step) after_step(step);
  };
  // The clone reads the stub store alone and the preparation only the inputs: they run side by
  // side. The prepared inputs are made in their place, as views into them are kept.
  WorkspaceBuilder builder;
  std::optional<PreparedInputs> inputs;
  // The calling thread runs the last of a join's calls: the clone, the longer one, and its own
  // joins stay there.
  tbb::parallel_invoke([&] { inputs.emplace(stub_store, globals, classes); },
                       [&] { builder = clone_stub_store(stub_store, implicit_protected_prefix); });
  const std::span<const annotations::ClassDeclaration> declarations = inputs->declarations();
  const annotations::GlobalLists& workspace_globals = inputs->globals();
  for (const auto& [path, name] : addon_namespace_classes) builder.scan_name_set.insert(name);
  builder.addon_namespace_classed = !addon_namespace_classes.empty();
  step_done("preparation and clone");

  // The class indexes and the globals' and aliases' definition sites read the stub store and the
  // prepared inputs only: they are made while the passes run, which never write either.
  ClassIndexes class_indexes;
  DeclaredDefinitionSites declared_sites;
  tbb::parallel_invoke(
      [&] { class_indexes = collect_class_indexes(stub_store, declarations, workspace_globals); },
      [&] { declared_sites = declared_definition_sites(workspace_globals, aliases); },
      [&] { run_passes(builder, stub_store, *inputs, aliases, vararg_class_names, after_step); });

  const PendingFunctionSites pending_sites = std::exchange(builder.pending_function_sites, {});
  model::PreResolvedGlobals store =
      finish_indexed_workspace_store(std::move(builder), std::move(class_indexes), workspace_globals);
  store.anchored_paths = std::move(inputs->anchored_paths);
  step_done("finish");
  record_definition_sites(store, std::move(declared_sites), pending_sites);
  step_done("definition sites");
  merge_addon_fields_into_classes(store);
  distribute_addon_namespace(store, addon_namespace_classes);
  step_done("add-on namespace");
  store.shrink_to_fit();
  return store;
}

model::PreResolvedGlobals build_on_stubs(const model::PreResolvedGlobals& stub_store,
                                         const annotations::GlobalLists& globals,
                                         const std::vector<annotations::ClassDeclaration>& classes,
                                         std::span<const annotations::AliasDeclaration> aliases,
                                         bool implicit_protected_prefix,
                                         const core::PathMap<std::string>& addon_namespace_classes,
                                         const std::unordered_set<std::string>& vararg_class_names) {
  return build_on_stubs_observed(stub_store, globals, classes, aliases, implicit_protected_prefix,
                                 addon_namespace_classes, vararg_class_names, {});
}

}  // namespace orvane::engine::pre_globals::workspace
