// Reading and validating one root's .orvanerc.json into RootSettings and a
// ConfigReport, and completing the report with unknown diagnostic codes.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/report/config_report.hpp"
#include "engine/config/report/raw_config.hpp"
#include "engine/config/report/value_positions.hpp"

namespace orvane::engine::config {

// Reads <root>/.orvanerc.json; logs one warning when the file is rejected.
ConfigFileOutcome parse_and_validate(const std::filesystem::path& root);

// The same on a text already read; `path` is the file's path for the report.
ConfigLoaded parse_and_validate_text(const std::filesystem::path& root, const std::filesystem::path& path,
                                     std::string text);

// The report's problems plus one per code reference that neither the code
// table nor `extra_codes` knows, sorted by range (stable).
std::vector<ConfigProblem> check_diagnostic_code(const ConfigReport& report,
                                                 std::span<const std::string> extra_codes);

// Converts a record that was read into settings, adding problems and code
// references to the report.
RootSettings convert_raw_config(const std::filesystem::path& root, RawConfig raw,
                                const ValuePositions& positions, ConfigReport& report);

}  // namespace orvane::engine::config
