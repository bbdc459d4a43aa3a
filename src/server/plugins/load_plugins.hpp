// Loading the configured plug-in files: each gets a sandbox of its own and runs its chunk once;
// files that fail are logged and left out, the others load regardless.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/config/config_set.hpp"
#include "server/plugins/loaded_plugin.hpp"

namespace orvane::server::plugins {

inline constexpr std::string_view kPluginsLogTarget = "orvane_lsp::plugins";
inline constexpr std::size_t kMaxPluginCodeBytes = 64;

// The plug-ins that loaded, in the order of `paths`. `log`: each success at info and each
// failure at warning level. A path outside every root of `configs` is refused unread.
std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>& paths,
                                       const engine::config::ConfigSet& configs, bool log);

// The code of every plug-in of the list, disabled ones too, in list order.
std::vector<std::string_view> plugin_codes(const std::vector<LoadedPlugin>& loaded);

}  // namespace orvane::server::plugins
