// The stub-store build: every step in its fixed order over one builder, then the store frozen
// into shared bases.
#include "engine/pre_globals/build_stub_store.hpp"

#include <utility>
#include <vector>

#include "engine/annotations/declaration_merge.hpp"
#include "engine/pre_globals/addon_namespace.hpp"
#include "engine/annotations/store_preparation.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/call_valued_fields.hpp"
#include "engine/pre_globals/class_lineage.hpp"
#include "engine/pre_globals/instance_tables.hpp"
#include "engine/pre_globals/overload_inheritance.hpp"
#include "engine/pre_globals/shared/apply_class_fields.hpp"
#include "engine/pre_globals/shared/class_inheritance.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/shared/placeholder_pruning.hpp"
#include "engine/pre_globals/shared/register_classes.hpp"
#include "engine/pre_globals/shared/type_declaration_view.hpp"
#include "engine/pre_globals/stub_store_finish.hpp"

namespace orvane::engine::pre_globals {

namespace {

// Constructor method names of every declaration; the location of the last declaration of a
// name that has both a file and a range.
void record_stub_class_locations(model::PreResolvedGlobals& store,
                                 std::span<const annotations::ClassDeclaration> declarations) {
  // Constructor names go into one set without their class. They are added before the location
  // check, so a declaration without a file or range still gives its names, and it leaves a
  // location recorded earlier for the same class in place.
  for (const annotations::ClassDeclaration& declaration : declarations) {
    store.constructor_method_names.insert(declaration.constructor_names.begin(), declaration.constructor_names.end());
    if (!declaration.class_line || !declaration.origin) continue;
    core::ExternalLocation location;
    location.path = declaration.origin->string();
    location.start = declaration.class_line->start;
    location.end = declaration.class_line->end;
    store.class_locations.write().insert_or_assign(declaration.name, std::move(location));
  }
}

}  // namespace

// Runs the steps over one builder, each on what the earlier ones left in it, so a step cannot be
// moved without checking what it reads. The observer only hears the step names and has no part in
// the result.
model::PreResolvedGlobals build_stub_store_observed(const std::vector<annotations::ExternalGlobal>& scanned_globals,
                                                    const std::vector<annotations::ClassDeclaration>& class_declarations,
                                                    std::span<const annotations::AliasDeclaration> alias_declarations,
                                                    const core::PathMap<std::string>& addon_namespace_classes,
                                                    const std::unordered_set<std::string>& vararg_names,
                                                    const StubBuildStepObserver& after_step) {
  // The test is needed because calling an empty `std::function` throws.
  auto step_done = [&](std::string_view step) {
    if (after_step) after_step(step);
  };
  // Taken from the globals as scanned, before enum calls are expanded. The merge and the expansion
  // both use it, and the assembly takes it over at the end.
  annotations::NamePathSet anchored_paths = anchored_name_paths(scanned_globals);
  // `declarations` is only a view of what `merged` gives, and `globals` below of what `prepared`
  // gives, so both objects have to live until the build is over.
  const annotations::MergedDeclarations merged = annotations::merge_declared_annotations(class_declarations,
                                                                                          anchored_paths);
  const std::span<const annotations::ClassDeclaration> declarations = merged.get();
  step_done("declarations");
  // Calls of enum-making functions become tables of their string arguments.
  const annotations::PreparedGlobals prepared = annotations::expand_enum_assignments(scanned_globals, anchored_paths);
  const std::span<const annotations::ExternalGlobal> globals = prepared.get();
  step_done("globals");

  // `store` is a reference into `builder`, so both names reach the same data: some steps take the
  // whole builder, others just the parts of the store they work on.
  StubStoreBuilder builder;
  model::PreResolvedGlobals& store = builder.store;
  // Made from the merged declarations and the expanded globals, not from the function's arguments,
  // because it borrows their texts and must match what the later steps walk.
  BuildContext context = build_context(globals, declarations);
  step_done("build context");

  shared::TypeDeclarationView types = shared::TypeDeclarationView::of(store);
  shared::register_classes(declarations, alias_declarations, types, /*merge_in_place=*/false,
                           /*extend_aliases=*/false);
  record_stub_class_locations(store, declarations);
  step_done("classes and aliases");
  {
    // Each step that needs a build view gets a new one, which ends with its block before other
    // steps change the store directly.
    StoreBuildView view = StoreBuildView::of(store);
    shared::apply_class_fields(declarations, view, store.declared_class_fields.write(), store.field_locations,
                               store.string_literals, store.number_literals.write());
  }
  step_done("class fields");
  register_declared_tables(builder, globals, declarations, context);
  step_done("declared tables");
  {
    StoreBuildView view = StoreBuildView::of(store);
    shared::apply_class_inheritance(declarations, view);
  }
  link_class_mixins(store.tables, store.classes, builder.global_tables, globals);
  // Works on the classes, tables and declared fields as inheritance and mixin linking have left
  // them, so it comes after both.
  shared::prune_inherited_placeholder_fields(declarations, store.classes, store.tables, store.declared_class_fields,
                                             store.field_locations);
  step_done("class inheritance");
  mark_declared_class_tables(store.tables, store.classes, declarations);
  normalize_instance_tables(store.tables, store.exprs, store.declared_class_fields, store.field_locations, 0);
  step_done("instance tables");
  inherit_overloads(builder);
  // With no names, neither the set nor the view is made.
  if (!vararg_names.empty()) {
    StoreBuildView view = StoreBuildView::of(store);
    shared::add_vararg_param(shared::NameSet(vararg_names.begin(), vararg_names.end()), view);
  }
  step_done("overloads and varargs");
  register_global_symbols(builder, globals, context);
  step_done("global symbols");
  settle_call_valued_fields(builder);
  // The same call as in the instance tables step. Overloads, global symbols and call-valued fields
  // have been worked into the builder since then, so the tables are gone through again before
  // assembly.
  normalize_instance_tables(store.tables, store.exprs, store.declared_class_fields, store.field_locations, 0);
  step_done("call-valued fields and instance tables");

  // `builder` and `anchored_paths` are moved from here, and `store` refers into the moved builder,
  // so the steps below use only `built`. `globals` is still read, which is why `prepared` must be
  // alive at this point.
  model::PreResolvedGlobals built = assemble_stub_store(std::move(builder), globals, std::move(anchored_paths));
  // Both addon steps change the assembled store, so they have to come before it is frozen.
  merge_addon_fields_into_classes(built);
  distribute_addon_namespace(built, addon_namespace_classes);
  step_done("assembly");
  freeze_stub_store(built);
  step_done("freezing");
  return built;
}

// Passes an empty observer, so `step_done` does nothing and the build is otherwise the same.
model::PreResolvedGlobals build_stub_store(const std::vector<annotations::ExternalGlobal>& scanned_globals,
                                           const std::vector<annotations::ClassDeclaration>& class_declarations,
                                           std::span<const annotations::AliasDeclaration> alias_declarations,
                                           const core::PathMap<std::string>& addon_namespace_classes,
                                           const std::unordered_set<std::string>& vararg_names) {
  return build_stub_store_observed(scanned_globals, class_declarations, alias_declarations, addon_namespace_classes,
                                   vararg_names, {});
}

}  // namespace orvane::engine::pre_globals
