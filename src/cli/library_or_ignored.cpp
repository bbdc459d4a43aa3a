// Whether the configuration treats a file as library code or as ignored.
#include "cli/library_or_ignored.hpp"

#include "engine/config/path_key.hpp"
#include "engine/config/path_patterns.hpp"

namespace orvane::cli {

// Answers true at the first configuration entry that claims the path, either through
// is_library_path or through a pattern matched against the path relative to that entry's root. The
// library test runs before the root test, so it also sees paths outside the root. Without entries
// the answer is false.
bool LibraryOrIgnored::is_library_or_ignored(const std::filesystem::path& path) const {
  for (const engine::config::ConfigEntry& entry : entries_) {
    const engine::config::RootSettings& settings = entry.settings;
    if (engine::config::RootSettings::is_library_path(settings, path)) return true;
    if (settings.library_inside.empty() && settings.ignore_patterns.empty()) continue;
    if (!engine::config::path_contains(entry.root, path)) continue;
    const std::filesystem::path relative = engine::config::path_relative_to(entry.root, path);
    if (engine::config::path_matches_patterns(settings.library_inside, relative) ||
        engine::config::path_matches_patterns(settings.ignore_patterns, relative))
      return true;
  }
  return false;
}

}  // namespace orvane::cli
