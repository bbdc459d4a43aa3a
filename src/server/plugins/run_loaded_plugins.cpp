// Running plug-ins on one file.
#include "server/plugins/run_loaded_plugins.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/config/path_key.hpp"
#include "platform/invariant.hpp"
#include "platform/log.hpp"
#include "server/plugins/bridge/plugin_run.hpp"
#include "server/plugins/failure_text.hpp"
#include "server/plugins/load_plugins.hpp"
#include "server/plugins/sandbox/log_text.hpp"

namespace orvane::server::plugins {

namespace {

bool plugin_named_for_file(const LoadedPlugin& plugin, const std::vector<std::filesystem::path>& plugin_paths) {
  return std::any_of(plugin_paths.begin(), plugin_paths.end(),
                     [&](const std::filesystem::path& p) { return engine::config::path_equal(p, plugin.path); });
}

// Counts one failed run and picks the log level by whether it disables the plug-in. The whole
// message is escaped, since the error text can hold bytes that the plug-in chose.
void log_plugin_run_failure(const LoadedPlugin& plugin, const std::string& file_name, const std::string& error) {
  const std::uint64_t count = plugin.failures.load(std::memory_order_relaxed) + 1;
  if (plugin.sandbox->crashed) {
    // A crash jumps straight to the threshold, whatever the count was, so that a single one is
    // enough to disable the plug-in.
    plugin.failures.store(kFailuresBeforeDisabled, std::memory_order_relaxed);
    platform::log_error(kPluginsLogTarget, "{}",
                        escape_control_bytes("plugin '" + plugin.code + "' disabled on " + file_name + ": " + error));
    return;
  }
  plugin.failures.store(count, std::memory_order_relaxed);
  // The count already includes this failure: the one that reaches the threshold is logged as an
  // error, the ones before it as warnings.
  if (count >= kFailuresBeforeDisabled) {
    platform::log_error(kPluginsLogTarget, "{}",
                        escape_control_bytes("plugin '" + plugin.code + "' disabled after 5 consecutive failures: " +
                                             error));
  } else {
    platform::log_warn(kPluginsLogTarget, "{}",
                       escape_control_bytes("plugin '" + plugin.code + "' failed on " + file_name + ": " + error));
  }
}

// Stands in when the caller passes no path conversion, so that the snapshot has a function to call
// in either case.
std::optional<std::string> no_file_uri(std::string_view) { return std::nullopt; }

}  // namespace

std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>& loaded,
                                                 const engine::analysis::FileAnalysis& analysis,
                                                 const std::string& uri, const std::string& file_name,
                                                 const std::vector<std::filesystem::path>& plugin_paths,
                                                 query::PathToUri path_to_uri) {
  std::vector<PluginDiagnostic> out;
  // One snapshot serves all plug-ins of this call. It is shared so that each run can hold it, and
  // the owner count at the end shows whether this local is the last holder again.
  auto snapshot = std::make_shared<const query::PluginSnapshot>(analysis, path_to_uri ? path_to_uri : no_file_uri);
  for (const auto& plugin : loaded) {
    // Skipping leaves the failure count untouched, so a run of failures continues across files
    // that do not name the plug-in.
    if (plugin.disabled() || !plugin_named_for_file(plugin, plugin_paths)) continue;
    auto run = std::make_shared<bridge::PluginRun>(bridge::PluginRunState{uri, file_name, plugin.code, {}, snapshot, 0});
    std::optional<std::string> failure = plugin.sandbox->run(plugin.run, run);
    // The state is taken whether or not the call failed. It is local to this iteration, so what it
    // holds is released before the owner count is tested after the loop.
    auto state = run->take();
    // The interpreter's failure takes precedence; the state's own failure counts only when the
    // call itself reported none.
    if (!failure && !state.ok()) failure = state.failure().message;
    if (failure) {
      log_plugin_run_failure(plugin, file_name, failure_text(*failure));
      // Diagnostics collected before the failure are left behind with the state, so a failed run
      // adds nothing to the result.
      continue;
    }
    // Too many diagnostics is no failure: the ones that were kept are still returned and the
    // failure count is still reset.
    if (state->dropped != 0) {
      platform::log_warn(kPluginsLogTarget, "{}",
                         escape_control_bytes("plugin '" + plugin.code + "' emitted more than 1000 diagnostics on " +
                                              file_name + "; dropped " + std::to_string(state->dropped)));
    }
    // Only an unbroken series counts. After four failures, one success and another failure, the
    // count is 1, not 5.
    plugin.failures.store(0, std::memory_order_relaxed);
    std::move(state->diagnostics.begin(), state->diagnostics.end(), std::back_inserter(out));
  }
  // The snapshot reads the caller's analysis without copying it: nothing may keep it past here.
  if (snapshot.use_count() != 1) platform::invariant_stop("a plug-in run kept the file's snapshot past its end");
  return out;
}

}  // namespace orvane::server::plugins
