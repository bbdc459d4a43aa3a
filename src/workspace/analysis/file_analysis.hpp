// The workspace's one road from a parsed Lua file to its FileAnalysis.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/config/config_set.hpp"
#include "syntax/tree.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::workspace {

// Analyses `tree` with the settings `config` gives `path` (empty for a document without a
// file) against the workspace globals `store`, which the analysis keeps. Failures inside the
// pipeline are the caller's to contain.
engine::analysis::FileAnalysis run_file_analysis(const std::filesystem::path& path, workspace::StoreRef store,
                                                 const engine::config::ConfigSet& config,
                                                 std::shared_ptr<const syntax::SyntaxTree> tree);

// The files whose facts the analysis used, each once, in byte order.
std::vector<std::string> dependency_paths(const engine::analysis::FileAnalysis& analysis);

}  // namespace orvane::workspace
