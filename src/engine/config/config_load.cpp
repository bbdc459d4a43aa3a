// Loading a root's configuration with its fallbacks: last good settings,
// the enclosing root, or the defaults.
#include "engine/config/config_set.hpp"
#include "engine/config/report/parse_and_validate.hpp"

namespace orvane::engine::config {
namespace fs = std::filesystem;

// Paths are compared with path_equal but messages character for character, so one file can hold
// several failures as long as their texts differ.
void ConfigSet::record_read_failure(ConfigReadFailure failure) {
  for (const auto& f : read_failures_)
    if (path_equal(f.path, failure.path) && f.message == failure.message) return;
  read_failures_.push_back(std::move(failure));
}

void ConfigSet::set_last_good(const fs::path& root, RootSettings settings) {
  last_good_.insert_or_assign(root, std::move(settings));
}

// Reads only the other set's entries, not its last good map. That is enough across repeated
// reloads, because load stores an entry even when it had to fall back. It has to run before load,
// which looks the settings up.
void ConfigSet::seed_last_good_from(const ConfigSet& previous) {
  for (const auto& e : previous.entries_) set_last_good(e.root, e.settings);
}

bool ConfigSet::load(const fs::path& root) {
  ConfigFileOutcome outcome = parse_and_validate(root);
  // A missing file returns before anything changes, so it never brings last good settings back
  // into use.
  if (std::holds_alternative<ConfigMissing>(outcome)) return false;

  std::optional<ConfigReport> report;
  std::optional<RootSettings> settings;
  if (auto* unreadable = std::get_if<ConfigUnreadable>(&outcome)) {
    record_read_failure(ConfigReadFailure{unreadable->path, unreadable->message});
  } else {
    auto& loaded = std::get<ConfigLoaded>(outcome);
    report = std::move(loaded.report);
    settings = std::move(loaded.settings);
  }

  // Reached both by an unreadable file and by one that was read but gave no settings. The settings
  // are copied, so the last good map can serve the next load too.
  if (!settings) {
    auto it = last_good_.find(root);
    if (it != last_good_.end()) settings = it->second;
  }

  if (report && report->load_error) {
    if (settings) {
      report->load_error->fallback = ConfigFallback::last_loaded();
    } else {
      const fs::path file = path_join(root, CONFIG_FILE_NAME);
      // Only entries loaded so far can be found here, which is why parents must be loaded before
      // their subfolders.
      const ConfigEntry* enclosing = answering_entry(file);
      report->load_error->fallback =
          enclosing ? ConfigFallback::enclosing(enclosing->root) : ConfigFallback::defaults();
    }
  }

  // Stored before the early return below, so a broken file is reported even when its root gets no
  // entry. The fallback must already be filled in, since the report is moved away here.
  if (report) {
    std::erase_if(reports_, [&](const ConfigReport& r) { return path_equal(r.path, report->path); });
    reports_.push_back(std::move(*report));
  }

  if (!settings) return false;
  // A root loaded again replaces its entry: two entries would answer for it twice.
  std::erase_if(entries_, [&](const ConfigEntry& e) { return path_equal(e.root, root); });
  entries_.push_back(ConfigEntry{root, std::move(*settings)});
  return true;
}

}  // namespace orvane::engine::config
