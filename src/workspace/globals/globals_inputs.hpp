// The owned inputs of one workspace-globals build, so the build can run on any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/config/config_set.hpp"
#include "engine/pre_globals/addon_namespace_split.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"
#include "workspace/open_texts.hpp"
#include "workspace/scan/merged_list.hpp"
#include "workspace/scan/workspace_index.hpp"

namespace orvane::workspace {

// Which add-on root each file lies under, and the namespace class names each root declares;
// present only when some configured root is an add-on root.
struct AddonMaps {
  engine::pre_globals::FileAddonRoots file_roots;
  engine::pre_globals::AddonRootClasses root_classes;
};

struct WorkspaceGlobalsInputs {
  // Every file's globals in path order, then the self-field globals when there are any; the
  // lists are shared with the tables and read in place by the build.
  MergedList<engine::annotations::ExternalGlobal> globals;
  // Lua-file classes, XML-only classes, further classes merged by name, discovered fields added.
  std::vector<engine::annotations::ClassDeclaration> classes;
  // Every alias, with the event type names folded in.
  std::vector<engine::annotations::AliasDeclaration> alias_index;
  std::vector<engine::annotations::EventDeclaration> events;
  std::vector<engine::annotations::EventRegistration> callback_registrations;
  std::vector<engine::annotations::EventTable> self_calls;
  // Globals with annotation summaries: the stub index's, then the index-relevant workspace ones.
  std::vector<engine::annotations::ExternalGlobal> annotated_globals;

  StoreRef stub_store;
  std::shared_ptr<const engine::config::ConfigSet> config;
  std::shared_ptr<const OpenTexts> open_texts;
  // File path to its add-on namespace class name.
  PathTable<std::string> global_scan_texts_by_file;
  std::unordered_set<std::string> index_names;
  PathTable<std::shared_ptr<const std::string>> shared_texts_by_file;

  std::optional<AddonMaps> addon_maps;
  bool protected_prefix = false;
};

// The inputs of a globals build with the large per-file record lists still shared with the
// tables: cheap to take on the main loop, flattened by `take` on whichever thread builds.
struct WorkspaceGlobalsSnapshot {
  // Everything but the lists below and the workspace part of `annotated_globals`.
  WorkspaceGlobalsInputs inputs;
  PathTable<SharedList<engine::annotations::ExternalGlobal>> globals_by_file;
  // Follow the file globals.
  PathTable<SharedList<engine::annotations::ExternalGlobal>> self_field_globals_by_file;
  PathTable<SharedList<engine::annotations::AliasDeclaration>> aliases_by_file;
  PathTable<SharedList<engine::annotations::EventDeclaration>> events_by_file;
  PathTable<SharedList<engine::annotations::EventRegistration>> callback_registrations_by_file;
  PathTable<SharedList<engine::annotations::EventTable>> self_calls_by_file;

  // The owned inputs, equal to those the server collects from its own tables.
  WorkspaceGlobalsInputs take() &&;
};

// A new workspace layer over the stub store; equal inputs give equal ids. Stops on a broken
// invariant like any build; callers run it under the failure guard.
std::shared_ptr<const PreResolvedGlobals> build_workspace_globals(WorkspaceGlobalsInputs inputs);

}  // namespace orvane::workspace
