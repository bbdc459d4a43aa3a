// The per-file analysis settings that a file's configuration gives it; the command-line tools
// and the language server fill them through this one function.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/config/config_set.hpp"

namespace orvane::engine::analysis::pipeline {

// The options of the file at `path`, from the deepest configured root that contains it; the
// add-on namespace is the store's table for the file's add-on root. `file_path` is `path`,
// absent for an empty `path` (a document without a file).
ir::AnalysisOptions options_for_file(const config::ConfigSet& config, const std::filesystem::path& path,
                                     const model::PreResolvedGlobals& store);

// The store's namespace table of the add-on root that holds `path`; none without a root.
std::optional<model::TableIndex> addon_namespace_for(const config::ConfigSet& config, const std::filesystem::path& path,
                                                     const model::PreResolvedGlobals& store);

}  // namespace orvane::engine::analysis::pipeline
