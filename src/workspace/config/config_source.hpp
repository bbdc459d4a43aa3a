// What the server asks of the project configuration.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/config/config_set.hpp"
#include "workspace/scan/workspace_indexer.hpp"
#include "workspace/config_file_report.hpp"

namespace orvane::workspace {

// The loaded configurations of all roots, shared read-only.
class ConfigView {
 public:
  virtual ~ConfigView() = default;
  virtual std::set<std::string> disabled_codes_for(const std::filesystem::path& file) const = 0;
  virtual std::map<std::string, std::uint32_t> severity_overrides_for(const std::filesystem::path& file) const = 0;
  virtual bool is_excluded_path(const std::filesystem::path& file) const = 0;
  // Some root, in configuration order, claims the file as library code (its library
  // entries outside the root match the full path, or those inside match the path
  // relative to the root). A view without library rules claims nothing.
  virtual bool matches_library_patterns(const std::filesystem::path& /*file*/) const { return false; }
  // The library folders named outside their roots, each once, in configuration order.
  virtual std::vector<std::filesystem::path> external_library_paths() const { return {}; }
  // Every plug-in named by any configuration, each once.
  virtual std::vector<std::filesystem::path> plugin_paths() const = 0;
  virtual const std::vector<workspace::ConfigFileReport>& reports() const = 0;
  // The settings behind the per-file queries, as the analysis reads them; a view without
  // configuration answers with an empty set.
  virtual const engine::config::ConfigSet& config_set() const { return empty_config_set(); }
  // The view the loader made, under any views that changed its settings afterwards.
  virtual const ConfigView* loaded_view() const { return this; }
  // Nothing configured; shared by every thread.
  static const engine::config::ConfigSet& empty_config_set();
};

class ConfigLoader {
 public:
  virtual ~ConfigLoader() = default;
  // `previous` seeds the last good settings of roots whose file broke.
  virtual std::shared_ptr<const ConfigView> load(const WorkspaceScan& scan,
                                                 const std::shared_ptr<const ConfigView>& previous) const = 0;
  // Loads every scanned folder into `fresh`, whose root entries (copies of the set being
  // replaced) stand in for a root whose file broke.
  virtual std::shared_ptr<const ConfigView> load_into(const WorkspaceScan& scan,
                                                      engine::config::ConfigSet fresh) const = 0;
};

// The project configuration: every visited folder's `.orvanerc.json` and TOC files.
std::shared_ptr<const ConfigLoader> make_project_config_loader();

}  // namespace orvane::workspace
