// Reading one configured plug-in file: only inside a configured root, without blocking on a
// FIFO or a device, at most 1 MiB, the UTF-8 byte-order mark removed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/config/config_set.hpp"
#include "platform/result.hpp"

namespace orvane::server::plugins {

inline constexpr std::size_t kMaxPluginFileBytes = 1024 * 1024;

inline constexpr const char* kOutsideRootsMessage = "not inside a configured folder";

// The file's bytes or the load message: "not inside a configured folder", "cannot read file: "
// and the system's text, "not a regular file" or "larger than 1024 KiB".
platform::Result<std::string> read_plugin_file(const std::filesystem::path& path,
                                               const engine::config::ConfigSet& configs);

}  // namespace orvane::server::plugins
