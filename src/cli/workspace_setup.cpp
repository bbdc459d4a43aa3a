// The commands' workspace set-up: the one-shot scan with its warnings, the shared store, and
// the discovery of a folder's Lua files.
#include "cli/workspace_setup.hpp"

#include <optional>
#include <system_error>
#include <utility>

#include "cli/apply_addon_roots.hpp"

#include "core/path_key.hpp"
#include "engine/annotations/alias_order.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/grow_stack.hpp"
#include "platform/log.hpp"
#include "platform/memory_hooks.hpp"
#include "platform/process.hpp"
#include "workspace/globals/globals_inputs.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"
#include "workspace/discovery/dedupe_by_file_identity.hpp"
#include "workspace/discovery/file_extension.hpp"
#include "workspace/discovery/walk_directory.hpp"
#include "workspace/display_path.hpp"
#include "workspace/scan/scan_workspace_once.hpp"

namespace orvane::cli {

namespace fs = std::filesystem;

namespace {

namespace ann = engine::annotations;

// Builds the store that a command's analyses share, and separately collects the Lua files below a
// folder. build_workspace loads the stubs first, because the scan needs their index and global
// creators, then logs what the scan skipped or couldn't read. Scan results are layered over the
// stub store through WorkspaceGlobalsInputs; if there are none, the stub store itself is the
// result. Unusable stubs end the process here, so the callers handle no error.
engine::pre_globals::blob::LoadedStubs load_stubs_or_exit(bool with_stubs, const std::optional<fs::path>& stubs_dir) {
  namespace blob = engine::pre_globals::blob;
  if (!with_stubs) return {{}, workspace::empty_store()};
  auto loaded = blob::load_stubs_or_empty(stubs_dir);
  if (!loaded.ok()) {
    platform::log_error(blob::STUB_LOADING_LOG_TARGET, "Fatal: {}", loaded.error().text());
    platform::end_process(1);
  }
  return std::move(loaded).value();
}

}  // namespace

// Looks for the stubs folder only when stubs are wanted, then hands over to the overload below.
CliWorkspace build_workspace(const std::vector<fs::path>& roots, engine::config::ConfigSet& config, bool with_stubs,
                             bool implicit_protected_prefix, bool attach_config) {
  return build_workspace(roots, config, with_stubs, implicit_protected_prefix, attach_config,
                         with_stubs ? engine::pre_globals::blob::find_stubs_dir() : std::nullopt);
}

CliWorkspace build_workspace(const std::vector<fs::path>& roots, engine::config::ConfigSet& config, bool with_stubs,
                             bool implicit_protected_prefix, bool attach_config,
                             const std::optional<fs::path>& stubs_dir) {
  platform::set_eager_purge(true);
  engine::pre_globals::blob::LoadedStubs stubs = load_stubs_or_exit(with_stubs, stubs_dir);
  // Refers into `stubs`, which must therefore live to the end of the function. Moving
  // stubs.globals out later leaves this index untouched.
  const ann::StubScanIndex& stub_index = stubs.scan_index;

  CliWorkspace out;
  // Without roots the scan result stays empty, so the warning loops below have nothing to log.
  if (!roots.empty()) {
    out.scan = workspace::scan_workspace_once(roots, config, stub_index,
                                                engine::pre_globals::blob::global_creators_of(*stubs.globals));
  }
  const auto shown = [&](const fs::path& path) { return workspace::display_path_in_workspace(path, roots); };
  for (const auto& link : out.scan.passed_over.links) {
    platform::log_warn("orvane_ls::cli", "{}", workspace::skipped_link_warning(link, shown));
  }
  for (const auto& folder : out.scan.passed_over.folders) {
    platform::log_warn("orvane_ls::cli", "{}", workspace::unlisted_folder_warning(folder, shown));
  }
  for (const auto& file : out.scan.unreadable) {
    platform::log_warn("orvane_ls::cli", "Couldn't read {}, so the workspace is analyzed without it: {}", shown(file.path),
                       file.error);
  }
  // A copy, because the scan goes back to the caller with its own alias list and the merge changes
  // this one.
  std::vector<ann::AliasDeclaration> alias_index = out.scan.aliases;
  ann::merge_file_annotation_indexes(alias_index, out.scan.events);

  // Nothing of the workspace's own: every analysis runs on the stub store as loaded.
  if (out.scan.classes.empty() && out.scan.globals.empty() && out.scan.aliases.empty() && out.scan.events.empty() &&
      alias_index.empty()) {
    // Add-on roots and the implicit protected prefix play no part on this path.
    out.store = std::move(stubs.globals);
    return out;
  }

  workspace::WorkspaceGlobalsInputs inputs;
  // The scan's lists are copied into the inputs, not moved, since `out.scan` is part of the result
  // and is read again below.
  inputs.globals.append(out.scan.globals);
  inputs.classes = out.scan.classes;
  inputs.alias_index = std::move(alias_index);
  inputs.events = out.scan.events;
  inputs.callback_registrations = out.scan.callback_registrations;
  inputs.self_calls = out.scan.self_calls;
  // The stub index's callback arguments first, so the workspace's own declarations win.
  using Globals = std::vector<ann::ExternalGlobal>;
  // Both entries must have the same pointer type for the braced list, hence the cast and as_const.
  for (const Globals* list : {static_cast<const Globals*>(&stub_index.annotated), &std::as_const(out.scan.globals)}) {
    for (const ann::ExternalGlobal& global : *list) {
      // Only globals with a callback event argument go into this list; the workspace's other
      // globals are already in inputs.globals.
      if (global.rare().callback_event_arg) inputs.annotated_globals.push_back(global);
    }
  }
  // Handed over only now, because the scan above still had to read the stub globals through this
  // reference.
  inputs.stub_store = std::move(stubs.globals);
  // The inputs get a copy of their own, taken after the scan so that it includes the
  // configurations the scan added.
  if (attach_config) inputs.config = std::make_shared<const engine::config::ConfigSet>(config);
  for (const auto& [path, name] : out.scan.global_scan_texts) inputs.global_scan_texts_by_file.emplace(path, name);
  inputs.index_names = out.scan.annotation_names;
  apply_addon_roots(inputs, out.scan, config);
  inputs.protected_prefix = implicit_protected_prefix;
  // Consumes the inputs, so each field has to be set before this call.
  out.store = platform::grow_stack([&] { return workspace::build_workspace_globals(std::move(inputs)); });
  return out;
}

void discover_lua_files(const fs::path& folder, std::vector<fs::path>& out, const engine::config::ConfigSet& config,
                        bool keep_library) {
  // Marks where this call's files begin; entries the caller already had are neither compared nor
  // removed.
  const std::size_t before = out.size();
  workspace::FolderWalk walk;
  walk.keep = [&](const fs::path& path) {
    return !config.is_excluded_path(path) || (keep_library && config.matches_library_patterns(path));
  };
  walk.file = [&](const fs::directory_entry& entry) {
    if (workspace::file_name_extension(entry.path().filename().native()) == "lua") out.push_back(entry.path());
  };
  // The workspace scan walked this folder first and has warned about what it passed over.
  workspace::WalkReport passed_over;
  workspace::walk_folder_tree(folder, walk, passed_over);
  // Entering a link can lead to one file by two paths, so the comparison by file identity is made
  // only in that case.
  if (passed_over.entered_links) {
    // Moves the new tail out, removes duplicates there and puts the rest back. With 3 earlier
    // entries and 5 found, two of them the same file, `out` ends with 3 + 4 = 7.
    std::vector<fs::path> found(std::make_move_iterator(out.begin() + static_cast<std::ptrdiff_t>(before)),
                                std::make_move_iterator(out.end()));
    workspace::dedupe_by_file_identity(found);
    // Cuts off the moved-from paths before the remaining ones are appended.
    out.resize(before);
    out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
}

}  // namespace orvane::cli
