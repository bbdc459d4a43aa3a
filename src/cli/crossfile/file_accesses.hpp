// The gathered accesses of one file: every global, field and namespace access with the type
// text the file sees there, located by 1-based line and byte column.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/crossfile/access_path.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/access_path.hpp"
#include "engine/config/config_set.hpp"

namespace orvane::cli::crossfile {

inline constexpr const char* CROSSFILE_LOG_TARGET = "orvane_ls::cli::crossfile_types";

struct AccessRecord {
  AccessPath path;        // root NoPath: the access has no path
  std::string type_text;  // normalised
  std::uint64_t file = 0;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  bool is_write = false;
};

// Nothing for an unreadable or "#!" file; "PANIC: " and nothing when the analysis or the
// report stops. Safe to run on several threads with one store, configuration and map.
std::vector<AccessRecord> collect_file_accesses(std::uint64_t file_index, const std::filesystem::path& path,
                                                const engine::analysis::StoreRef& store,
                                                const engine::config::ConfigSet& config,
                                                const engine::analysis::model::TablePathMap& table_paths);

}  // namespace orvane::cli::crossfile
