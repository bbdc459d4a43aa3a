// The workspace-globals build: the workspace layer over the stub store from owned inputs.
#include "engine/pre_globals/addon_namespace_split.hpp"
#include "engine/pre_globals/post_build_registrations.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "server/lsp/main_loop/globals_inputs.hpp"

namespace orvane::server::lsp {

// Builds the workspace layer of globals from inputs it owns, then extends it step by step. The
// layer is constructed first, the registration steps and the optional namespace split write into
// it, and the open texts and configuration are attached last. It is returned as a pointer to
// const, so additions belong before the return.
std::shared_ptr<const PreResolvedGlobals> build_workspace_globals(WorkspaceGlobalsInputs inputs) {
  namespace pre = engine::pre_globals;
  const StoreRef stubs = inputs.stub_store ? inputs.stub_store : empty_store();
  core::PathMap<std::string> addon_classes;
  for (const auto& [path, name] : inputs.global_scan_texts_by_file) addon_classes.emplace(path, name);
  // The per-file lists are read where the tables keep them, not joined into one copy.
  engine::annotations::GlobalLists globals;
  // The split below reads `globals` again, so the lists in `inputs` must stay untouched until
  // then.
  for (const workspace::SharedList<engine::annotations::ExternalGlobal>& list : inputs.globals.parts()) globals.append(list.vector());
  auto layer = std::make_shared<PreResolvedGlobals>(
      pre::workspace::build_on_stubs(*stubs, globals, inputs.classes, inputs.alias_index,
                                     inputs.protected_prefix, addon_classes, inputs.index_names));
  pre::add_event_types(*layer, inputs.events);
  pre::add_callback_registries(*layer, inputs.callback_registrations, inputs.self_calls);
  pre::add_callback_event_args(*layer, inputs.annotated_globals);
  if (inputs.addon_maps) {
    pre::split_addon_namespace(*layer, inputs.addon_maps->file_roots, inputs.addon_maps->root_classes,
                               globals);
  }
  // Moving out of `inputs` is fine here because nothing reads these two members afterwards.
  layer->open_texts = std::move(inputs.open_texts);
  layer->config = std::move(inputs.config);
  return layer;
}

}  // namespace orvane::server::lsp
