// Fallback sentences of broken configuration files, shared by the server and `check`.
#include "engine/config/fallback_sentence.hpp"

#include "engine/config/path_key.hpp"

namespace orvane::engine::config {

namespace {

// Roots are tried in the order given, so with nested roots the earlier one decides the shown name.
// A path equal to its root comes back as an empty string, which the caller has to replace.
std::string shown_in_workspace(const std::filesystem::path& path, std::span<const std::filesystem::path> roots) {
  for (const auto& root : roots) {
    if (path_contains(root, path)) return path_text_lossy(path_relative_to(root, path));
  }
  return path_text_lossy(path);
}

}  // namespace

std::optional<std::string> config_fallback_sentence(const ConfigReport& report,
                                                    std::span<const std::filesystem::path> roots) {
  if (!report.load_error) return std::nullopt;
  std::string folder = shown_in_workspace(report.path.parent_path(), roots);
  // A file directly in a root leaves nothing after the root is cut off: root "/w" and file
  // "/w/.orvanerc.json" give an empty folder.
  if (folder.empty()) folder = "the workspace";
  const ConfigFallback& fallback = report.load_error->fallback;
  switch (fallback.kind) {
    case ConfigFallback::Kind::LastLoaded:
      return "Until it's fixed, the settings last loaded from it stay in effect.";
    case ConfigFallback::Kind::EnclosingRoot:
      return "Until it's fixed, files in " + folder + " use " +
             shown_in_workspace(fallback.enclosing_root / CONFIG_FILE_NAME, roots) + " instead.";
    // Leaves the switch for the final return, so control also ends in a sentence there.
    case ConfigFallback::Kind::Defaults:
      break;
  }
  return "Until it's fixed, files in " + folder + " use the default settings.";
}

}  // namespace orvane::engine::config
