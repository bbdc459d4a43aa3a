// The user plug-ins of one `check` run: the codes learnt on the calling thread, and each
// worker thread's own loaded list, which never outlives the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/file_uri_writer.hpp"
#include "engine/config/config_set.hpp"
#include "server/plugins/loaded_plugin.hpp"

namespace orvane::cli {

struct CheckPlugins {
  // Tells this run's per-thread lists from those an earlier run left on a thread.
  std::uint64_t run_number = 0;
  std::vector<std::filesystem::path> paths;
  const engine::config::ConfigSet* config = nullptr;
  // The codes of the plug-ins that loaded on the calling thread, in load order.
  std::vector<std::string> codes;
  FileUriWriter file_uri = nullptr;
};

// Nothing when no root names a plug-in. Otherwise loads every configured plug-in once on the
// calling thread, logging each load and failure, keeps their codes and drops them.
std::optional<CheckPlugins> prepare_check_plugins(const engine::config::ConfigSet& config, FileUriWriter file_uri);

// The calling thread's list for `plugins`' run, loaded without logging on first use; a list
// left by another run is dropped first.
const std::vector<server::plugins::LoadedPlugin>& thread_plugins(const CheckPlugins& plugins);

// Drops every worker's list, each on its own thread.
void drop_thread_plugins_everywhere();

}  // namespace orvane::cli
