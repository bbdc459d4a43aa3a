// ConfigSet: the loaded configurations of all roots, the add-on data of the
// TOC files, and the per-file settings queries (deepest containing root wins).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/flavor.hpp"
#include "engine/config/global_name_set.hpp"
#include "engine/config/path_key.hpp"
#include "engine/config/report/config_report.hpp"
#include "engine/config/report/root_settings.hpp"

namespace orvane::engine::config {

// Codes that are off unless a root enables them.
inline constexpr std::array<std::string_view, 17> DEFAULT_OFF_CODES = {
    "implicit-nil-return",      "need-check-nil",           "nil-index",         "unused-vararg",
    "incomplete-signature-doc", "missing-param-annotation", "missing-return-annotation",
    "unknown-param-type",       "unknown-return-type",      "unknown-local-type", "unknown-field-type",
    "invalid-op",               "redundant-or",             "redundant-and",     "redundant-condition",
    "unused-function",          "unknown-callback-event",
};

struct ConfigEntry {
  std::filesystem::path root;  // exactly as passed to the loader
  RootSettings settings;
};

struct ConfigReadFailure {
  std::filesystem::path path;
  std::string message;
};

struct CodeLensSwitches {
  bool references = true;
  bool implementations = true;
  bool overrides = true;
  bool operator==(const CodeLensSwitches&) const = default;
};

template <class V>
using PathMap = std::unordered_map<std::filesystem::path, V, PathHash, PathEq>;
using PathSet = std::unordered_set<std::filesystem::path, PathHash, PathEq>;

class ConfigSet {
 public:
  // --- Loading (parents before their subfolders) ---

  // Brings <root>/.orvanerc.json into the set; true when an entry was added.
  bool load(const std::filesystem::path& root);
  // Appends unless an equal failure (same path and message) is listed.
  void record_read_failure(ConfigReadFailure failure);
  // Reads the folder's TOC files and merges what they declare.
  void add_addon_folder(const std::filesystem::path& folder);
  // Settings a root keeps while its file stays broken.
  void set_last_good(const std::filesystem::path& root, RootSettings settings);
  // Seeds the last good settings from the entries of the set being replaced.
  void seed_last_good_from(const ConfigSet& previous);

  // --- Analysis switches (deepest root answers) ---
  bool framexml_for(const std::filesystem::path& path) const;
  bool allow_slash_commands_for(const std::filesystem::path& path) const;
  bool allow_binding_globals_for(const std::filesystem::path& path) const;
  bool backward_param_types_for(const std::filesystem::path& path) const;
  bool correlated_return_overloads_for(const std::filesystem::path& path) const;
  bool implicit_protected_prefix_for(const std::filesystem::path& path) const;

  core::FlavorSet flavors_for(const std::filesystem::path& path) const;
  core::FlavorSet addon_folder_flavors_for(const std::filesystem::path& path) const;

  GlobalNameSet read_globals_for(const std::filesystem::path& path) const;
  GlobalNameSet write_globals_for(const std::filesystem::path& path) const;

  std::set<std::string> disabled_codes_for(const std::filesystem::path& path) const;
  std::map<std::string, std::uint32_t> severity_overrides_for(const std::filesystem::path& path) const;
  std::vector<std::filesystem::path> plugins_for(const std::filesystem::path& path) const;
  bool is_excluded_path(const std::filesystem::path& path) const;
  // Some entry, in list order, claims the path as library code: its outside-root
  // entries match the full path, or the path lies under its root and the
  // root-relative text matches its inside-root entries. Unlike the queries above,
  // every entry counts, not only the deepest.
  bool matches_library_patterns(const std::filesystem::path& path) const;

  std::optional<std::filesystem::path> root_for(const std::filesystem::path& path) const;
  std::optional<std::filesystem::path> addon_root_for(const std::filesystem::path& path) const;
  std::optional<std::string> addon_name_for(const std::filesystem::path& path) const;

  // --- Editor features (deepest root that sets the switch answers) ---
  bool hint_enable_for(const std::filesystem::path& path) const;
  bool hint_parameter_names_for(const std::filesystem::path& path) const;
  bool hint_variable_types_for(const std::filesystem::path& path) const;
  bool hint_function_return_types_for(const std::filesystem::path& path) const;
  bool hint_for_variable_types_for(const std::filesystem::path& path) const;
  bool hint_parameter_types_for(const std::filesystem::path& path) const;
  bool hint_chained_return_types_for(const std::filesystem::path& path) const;
  bool completion_snippets_for(const std::filesystem::path& path) const;
  bool completion_call_snippets_for(const std::filesystem::path& path) const;
  bool auto_insert_end_for(const std::filesystem::path& path) const;
  CodeLensSwitches code_lens_for(const std::filesystem::path& path) const;

  // --- Whole-set operations ---
  std::vector<std::filesystem::path> all_plugin_paths() const;
  std::vector<std::filesystem::path> plugin_paths() const { return all_plugin_paths(); }
  std::vector<std::filesystem::path> absolute_library_paths() const;
  // The folders of the roots marked as add-on roots, in entry order, each once.
  std::vector<std::filesystem::path> addon_roots() const;

  // Names grouped by the add-on root that holds their path.
  template <class Range>
  PathMap<std::unordered_set<std::string>> names_by_addon_root(const Range& path_and_name) const {
    PathMap<std::unordered_set<std::string>> out;
    for (const auto& [path, name] : path_and_name) {
      if (auto root = addon_root_for(path)) out[*root].insert(name);
    }
    return out;
  }

  void replace_index_globals(std::vector<std::string> names);
  void replace_declared_globals(std::unordered_set<std::string> names);

  // --- Read access ---
  const std::vector<ConfigEntry>& entries() const { return entries_; }
  const std::vector<ConfigReport>& reports() const { return reports_; }
  const std::vector<ConfigReadFailure>& read_failures() const { return read_failures_; }
  const PathMap<core::FlavorSet>& toc_file_flavors() const { return toc_file_flavors_; }
  const PathSet& addon_folders() const { return addon_folders_; }
  const PathMap<core::FlavorSet>& addon_folder_flavors() const { return addon_folder_flavors_; }
  const GlobalNameSet& toc_globals() const { return toc_globals_; }
  const GlobalNameSet& index_globals() const { return index_globals_; }
  const GlobalNameSet& declared_globals() const { return declared_globals_; }
  const PathMap<RootSettings>& last_good_settings() const { return last_good_; }

  // Appends an entry directly (the loaders and tests).
  void add_entry(ConfigEntry entry) { entries_.push_back(std::move(entry)); }

 private:
  const ConfigEntry* answering_entry(const std::filesystem::path& path) const;
  bool analysis_switch(const std::filesystem::path& path, Tristate RootSettings::*field, bool fallback) const;
  bool editor_switch(const std::filesystem::path& path, Tristate RootSettings::*field, bool fallback) const;
  GlobalNameSet globals_for(const std::filesystem::path& path, GlobalNameSet RootSettings::*field) const;

  std::vector<ConfigEntry> entries_;
  PathMap<core::FlavorSet> toc_file_flavors_;
  PathSet addon_folders_;
  PathMap<core::FlavorSet> addon_folder_flavors_;
  GlobalNameSet toc_globals_;
  GlobalNameSet index_globals_;
  GlobalNameSet declared_globals_;
  std::vector<ConfigReadFailure> read_failures_;
  std::vector<ConfigReport> reports_;
  PathMap<RootSettings> last_good_;
};

}  // namespace orvane::engine::config
