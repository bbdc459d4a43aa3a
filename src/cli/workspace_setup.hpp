// The workspace set-up shared by the commands: the one-shot scan and the shared store, the
// discovery of a folder's Lua files, and one file's analysis with its configured settings.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/config/config_set.hpp"
#include "syntax/tree.hpp"
#include "workspace/scan/workspace_class_scan.hpp"

namespace orvane::cli {

struct CliWorkspace {
  workspace::WorkspaceClassScan scan;
  // Shared read-only by every analysis of the command.
  engine::analysis::StoreRef store;
};

// Scans `roots` (filling `config` with every configuration the walk meets) and builds the store
// over the stubs beside the executable. Missing stubs give a warning and the empty store; a
// blob that is there but unusable logs "Fatal: " and ends the process with status 1. When the
// scan finds nothing to layer, the store is the stub store itself, without configuration.
CliWorkspace build_workspace(const std::vector<std::filesystem::path>& roots, engine::config::ConfigSet& config,
                             bool with_stubs, bool implicit_protected_prefix, bool attach_config);
// The same with the stubs of `stubs_dir` (none: there is no stubs folder).
CliWorkspace build_workspace(const std::vector<std::filesystem::path>& roots, engine::config::ConfigSet& config,
                             bool with_stubs, bool implicit_protected_prefix, bool attach_config,
                             const std::optional<std::filesystem::path>& stubs_dir);

// Appends the `.lua` files below `folder`, depth first in byte order of names, each file once;
// excluded paths stay out unless `keep_library` and a library pattern lets them back in. The
// walk is the workspace discovery's: links that leave `folder` are not followed.
void discover_lua_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& out,
                        const engine::config::ConfigSet& config, bool keep_library);

// The per-file pipeline (without diagnostics) with the settings `config` gives `path`.
// Safe to call from several threads with one store and configuration.
engine::analysis::FileAnalysis analyze_file(std::shared_ptr<const syntax::SyntaxTree> tree,
                                            engine::analysis::StoreRef store,
                                            const engine::config::ConfigSet& config,
                                            const std::filesystem::path& path);

}  // namespace orvane::cli
