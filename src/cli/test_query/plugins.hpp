// The user plug-ins test-query loads from the configuration and runs on the queried file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/config/config_set.hpp"

namespace orvane::cli {

struct QueryPluginReport {
  std::string code;  // the plug-in's, unescaped
  std::uint64_t start = 0;  // byte offset; may lie past the text
};

// The command takes its plug-ins through this seam so that tests can hand in their own.
class QueryPlugins {
 public:
  virtual ~QueryPlugins() = default;
  // Loads `paths` in order, logging each failure as a warning and each success; keeps the
  // loaded ones and answers their codes in load order.
  virtual std::vector<std::string> load(const std::vector<std::filesystem::path>& paths,
                                        const engine::config::ConfigSet& config) = 0;
  // Runs the kept plug-ins whose path is in `plugin_paths` on the analysed file at `path`;
  // their reports in order. A failing plug-in contributes nothing.
  virtual std::vector<QueryPluginReport> run(const engine::analysis::FileAnalysis& analysis, const std::string& text,
                                             const std::filesystem::path& path, const std::string& file_name,
                                             const std::vector<std::filesystem::path>& plugin_paths) = 0;
};

}  // namespace orvane::cli
