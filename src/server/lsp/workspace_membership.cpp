// Workspace membership and the configuration's file filters.
#include "server/lsp/workspace_membership.hpp"

#include <algorithm>
#include <string>

#include "engine/config/path_key.hpp"
#include "workspace/config/config_source.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {
namespace fs = std::filesystem;
namespace config = engine::config;

namespace {

// Excluded files still count when a library rule takes them back in.
bool passes_filters(const fs::path& path, const workspace::ConfigView* view) {
  // Library patterns are consulted only for excluded paths; a path that is not excluded passes
  // without matching any.
  if (view == nullptr || !view->is_excluded_path(path)) return true;
  return view->matches_library_patterns(path);
}

}  // namespace

// The URI must convert to a local path before the configuration is asked, so a URI without one
// fails even when `config` is null.
bool uri_passes_config_filters(std::string_view uri, const workspace::ConfigView* config) {
  auto text = uri_to_file_path(uri);
  if (!text) return false;
  return passes_filters(fs::path(std::move(*text)), config);
}

bool is_workspace_file(const fs::path& path, std::span<const fs::path> workspace_files,
                       std::span<const fs::path> roots, const workspace::ConfigView* config) {
  // A listed file is accepted at once, without asking the configuration's filters again. On an
  // unsorted list the search could miss an entry and fall through to the folder tests.
  if (std::binary_search(workspace_files.begin(), workspace_files.end(), path)) return true;
  auto under = [&](const fs::path& folder) { return config::path_contains(folder, path); };
  bool inside = std::any_of(roots.begin(), roots.end(), under);
  // External libraries are looked up only when no root contains the path. They widen where a file
  // may lie, but the filters below still apply to it.
  if (!inside && config != nullptr) {
    const auto libraries = config->external_library_paths();
    inside = std::any_of(libraries.begin(), libraries.end(), under);
  }
  return inside && passes_filters(path, config);
}

// Asks about exclusion alone and ignores library rules. A path that is excluded yet claimed by a
// library pattern is therefore reported as excluded here, while uri_passes_config_filters accepts
// it.
bool is_excluded_document(std::string_view uri, const workspace::ConfigView* config) {
  if (config == nullptr) return false;
  auto text = uri_to_file_path(uri);
  if (!text) return false;
  return config->is_excluded_path(fs::path(std::move(*text)));
}

}  // namespace orvane::server::lsp
