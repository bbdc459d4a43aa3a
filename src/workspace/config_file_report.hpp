// One configuration file's report as the server publishes it and `check` prints it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/config/report/config_report.hpp"

namespace orvane::workspace {

enum class ConfigFallbackKind { LastLoaded, EnclosingRoot, Defaults };

struct ConfigLoadProblem {
  std::string message;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  ConfigFallbackKind fallback = ConfigFallbackKind::Defaults;
  std::filesystem::path enclosing_folder;  // for EnclosingRoot
};

struct ConfigIssue {
  std::string message;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// One configuration file that exists and could be read.
struct ConfigFileReport {
  std::filesystem::path path;
  std::string text;
  std::vector<ConfigIssue> problems;  // sorted by position
  std::optional<ConfigLoadProblem> load_error;
};

// The file's problems with the unknown diagnostic codes it names among them (`extra_codes`,
// the plug-ins' codes, count as known), in position order, and its load failure. Linear in
// the problems but for their sort.
ConfigFileReport config_file_report(const engine::config::ConfigReport& report, std::span<const std::string> extra_codes);

}  // namespace orvane::workspace
