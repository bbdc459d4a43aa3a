// The sentence that tells users which settings apply while a configuration file is broken.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/config/report/config_report.hpp"

namespace orvane::engine::config {

// The server's notes and `check` both take their wording from here. None when the file loaded.
// Folders are named relative to the first of `roots` that holds them ("the workspace" for a
// root itself), whole when none does; invalid UTF-8 shows as U+FFFD.
std::optional<std::string> config_fallback_sentence(const ConfigReport& report,
                                                    std::span<const std::filesystem::path> roots);

}  // namespace orvane::engine::config
