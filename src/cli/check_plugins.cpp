// Plug-ins in `check`. An interpreter is never shared between threads, so each worker loads its
// own copies; they go when the run ends, since worker threads outlive one command.
#include "cli/check_plugins.hpp"

#include <atomic>

#include "server/plugins/load_plugins.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli {

namespace {

std::atomic<std::uint64_t> g_check_plugin_runs{0};

struct CheckThreadPluginSlot {
  std::uint64_t run_number = 0;
  std::vector<server::plugins::LoadedPlugin> loaded;
};

thread_local CheckThreadPluginSlot t_check_plugin_slot;

void drop_this_threads_check_plugins() {
  t_check_plugin_slot.loaded.clear();
  t_check_plugin_slot.run_number = 0;
}

}  // namespace

std::optional<CheckPlugins> prepare_check_plugins(const engine::config::ConfigSet& config, FileUriWriter file_uri) {
  std::vector<std::filesystem::path> paths = config.all_plugin_paths();
  if (paths.empty()) return std::nullopt;
  CheckPlugins out;
  out.run_number = ++g_check_plugin_runs;
  out.config = &config;
  out.file_uri = file_uri;
  {
    const auto loaded = server::plugins::load_plugins(paths, config, /*log=*/true);
    for (const std::string_view code : server::plugins::plugin_codes(loaded)) out.codes.emplace_back(code);
  }
  out.paths = std::move(paths);
  return out;
}

const std::vector<server::plugins::LoadedPlugin>& thread_plugins(const CheckPlugins& plugins) {
  CheckThreadPluginSlot& slot = t_check_plugin_slot;
  if (slot.run_number != plugins.run_number) {
    slot.loaded.clear();
    slot.loaded = server::plugins::load_plugins(plugins.paths, *plugins.config, /*log=*/false);
    slot.run_number = plugins.run_number;
  }
  return slot.loaded;
}

void drop_thread_plugins_everywhere() {
  workspace::collect_on_every_thread(workspace::worker_pool(), drop_this_threads_check_plugins);
}

}  // namespace orvane::cli
