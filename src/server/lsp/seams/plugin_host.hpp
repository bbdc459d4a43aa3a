// User plug-ins named by the configuration, loaded once at start-up.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace orvane::server::lsp {

struct LoadedPlugin {
  std::filesystem::path path;
};

class PluginHost {
 public:
  virtual ~PluginHost() = default;
  // `log`: each plug-in that fails to load is logged.
  virtual std::vector<LoadedPlugin> load_plugins(const std::vector<std::filesystem::path>& paths,
                                                 bool log) const = 0;
};

// Loads nothing: no plug-in runtime exists yet.
std::shared_ptr<const PluginHost> make_inert_plugin_host();

}  // namespace orvane::server::lsp
