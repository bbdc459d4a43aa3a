// What the TOC files of one add-on folder declare: add-on folders, saved
// variables, interface flavors, and the flavors each listed file loads in.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/flavor.hpp"
#include "engine/config/config_set.hpp"

namespace orvane::engine::config {

struct AddonFolderTocs {
  std::vector<ConfigReadFailure> read_failures;
  std::set<std::string> saved_variable_names;
  // Files loaded for fewer than all four flavors.
  PathMap<core::FlavorSet> file_flavors;
  bool has_toc = false;
  core::FlavorSet interface_flavors;
};

AddonFolderTocs read_addon_folder_tocs(const std::filesystem::path& folder);

}  // namespace orvane::engine::config
