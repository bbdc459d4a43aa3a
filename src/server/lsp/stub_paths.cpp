// Whether a document is one of the game-API stub files, and whether a text is a definition file.
#include "server/lsp/stub_paths.hpp"

#include <optional>
#include <system_error>

#include "core/text_match.hpp"
#include "engine/config/path_key.hpp"
#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/log.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;
namespace blob = engine::pre_globals::blob;

// The resolved path; else, for a folder not made yet, its resolved parent joined with
// its name; else the path as given.
fs::path canonical_form(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  if (!ec) return resolved;
  if (path.has_parent_path() && path.has_filename()) {
    resolved = fs::canonical(path.parent_path(), ec);
    if (!ec) return resolved / path.filename();
  }
  return path;
}

bool within_any(const std::vector<fs::path>& folders, const fs::path& path) {
  for (const fs::path& folder : folders) {
    if (engine::config::path_contains(folder, path)) return true;
  }
  return false;
}

}  // namespace

const std::vector<fs::path>& stub_dir_candidates() {
  static const std::vector<fs::path> candidates = [] {
    std::vector<fs::path> out{canonical_form(ORVANE_SOURCE_STUBS_DIR)};
    if (std::optional<fs::path> next_to_executable = blob::find_stubs_dir()) {
      out.push_back(canonical_form(*next_to_executable));
    }
    return out;
  }();
  return candidates;
}

bool is_stub_path(std::string_view uri) {
  // The version folder follows the environment, as the writer of the stub files does.
  const fs::path version_dir = blob::stub_materialize_dir();
  if (std::optional<std::string> path = uri_to_file_path(uri)) {
    const std::vector<fs::path>& candidates = stub_dir_candidates();
    if (engine::config::path_contains(version_dir, *path) || within_any(candidates, *path)) return true;
    std::error_code ec;
    const fs::path resolved = fs::canonical(*path, ec);
    if (!ec && (engine::config::path_contains(canonical_form(version_dir), resolved) ||
                within_any(candidates, resolved))) {
      return true;
    }
  }
  if (uri.find("orvane-ls-stubs") != std::string_view::npos) {
    std::error_code ec;
    platform::log_debug(blob::STUB_LOADING_LOG_TARGET,
                        "is_stub_path: URI contains 'orvane-ls-stubs' but path check failed: uri={}, temp_dir={}", uri,
                        fs::temp_directory_path(ec).string());
  }
  return false;
}

bool is_meta_text(std::string_view text) {
  for (int line = 0; line < 5 && !text.empty(); ++line) {
    const auto end = text.find('\n');
    const std::string_view current = core::trim_white_space(text.substr(0, end));
    if (current == "---@meta" || current.starts_with("---@meta ")) return true;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace orvane::server::lsp
