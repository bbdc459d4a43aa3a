// The owned inputs of a workspace-globals build taken from a snapshot, and the build: the
// workspace layer over the stub store.
#include "workspace/globals/globals_inputs.hpp"

#include "engine/annotations/alias_order.hpp"
#include "engine/pre_globals/addon_namespace_split.hpp"
#include "engine/pre_globals/post_build_registrations.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"

namespace orvane::workspace {
namespace {

namespace ann = engine::annotations;

// Flattens a snapshot's per-file tables into plain lists, then builds a store layer from them over
// the stub store. The lists follow the tables' own order, so equal tables give equal inputs. The
// layer is filled in place by several steps and becomes read-only for its users when it is
// returned.
template <class T>
std::vector<T> concatenated(const PathTable<SharedList<T>>& table) {
  std::size_t total = 0;
  for (const auto& [path, list] : table) total += list.size();
  std::vector<T> out;
  out.reserve(total);
  for (const auto& [path, list] : table) out.insert(out.end(), list.begin(), list.end());
  return out;
}

}  // namespace

// Callable only on an expiring snapshot, because it moves `inputs` out; the per-file tables are
// only read.
WorkspaceGlobalsInputs WorkspaceGlobalsSnapshot::take() && {
  WorkspaceGlobalsInputs in = std::move(inputs);
  // Every file's globals, then the self-field globals.
  in.globals.clear();
  for (const auto& [path, globals] : globals_by_file) in.globals.append(globals);
  for (const auto& [path, globals] : self_field_globals_by_file) in.globals.append(globals);
  in.alias_index = concatenated(aliases_by_file);
  in.events = concatenated(events_by_file);
  // Runs after both joins, since it works on the aliases and events of all files together.
  ann::merge_file_annotation_indexes(in.alias_index, in.events);
  in.callback_registrations = concatenated(callback_registrations_by_file);
  in.self_calls = concatenated(self_calls_by_file);
  for (const auto& [path, globals] : globals_by_file) {
    for (const ann::ExternalGlobal& global : globals) {
      // Appends behind the entries that came with `inputs`, so this list, unlike `globals`, must
      // not be cleared first. Self-field globals are not considered.
      if (global.rare().callback_event_arg && global.is_relevant_to_index()) in.annotated_globals.push_back(global);
    }
  }
  return in;
}

std::shared_ptr<const PreResolvedGlobals> build_workspace_globals(WorkspaceGlobalsInputs inputs) {
  namespace pre = engine::pre_globals;
  // Without a stub store the layer rests on the store that knows only `_G`, so the dereference
  // below has a store to read.
  const StoreRef stubs = inputs.stub_store ? inputs.stub_store : empty_store();
  core::PathMap<std::string> addon_classes;
  for (const auto& [path, name] : inputs.global_scan_texts_by_file) addon_classes.emplace(path, name);
  // The per-file lists are read where the tables keep them, not joined into one copy.
  engine::annotations::GlobalLists globals;
  // These are views into `inputs.globals`, which must stay alive and unchanged until the namespace
  // split below has read them.
  for (const SharedList<engine::annotations::ExternalGlobal>& list : inputs.globals.parts()) globals.append(list.vector());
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
  // Set while the layer is still mutable; callers receive it as const.
  layer->open_texts = std::move(inputs.open_texts);
  layer->config = std::move(inputs.config);
  return layer;
}

}  // namespace orvane::workspace
