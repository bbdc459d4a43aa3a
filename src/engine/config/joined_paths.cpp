// Entries of XML includes and path-list settings joined onto their folder.
#include "engine/config/joined_paths.hpp"

#include <algorithm>

#include "engine/config/path_key.hpp"
#include "engine/config/path_patterns.hpp"

namespace orvane::engine::config {
namespace {

// A leading "." segment or any ".." segment asks for normalisation; a later "." does not.
bool needs_normalising(std::string_view entry) {
  // "./a" and "a/../b" give true, "a/./b" gives false. Empty segments don't clear `first`, so
  // "/./a" gives true as well.
  bool first = true;
  std::size_t i = 0;
  while (i < entry.size()) {
    std::size_t end = entry.find('/', i);
    if (end == std::string_view::npos) end = entry.size();
    const std::string_view segment = entry.substr(i, end - i);
    if (!segment.empty()) {
      if (segment == ".." || (first && segment == ".")) return true;
      first = false;
    }
    i = end + 1;
  }
  return false;
}

}  // namespace

std::vector<std::filesystem::path> xml_include_path(std::vector<std::string> entries,
                                                    const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  out.reserve(entries.size());
  for (auto& entry : entries) {
    // This has to come before the join and the check below, since both recognise only "/" as a
    // separator; "..\a" would otherwise pass as one plain name.
    std::replace(entry.begin(), entry.end(), '\\', '/');
    std::filesystem::path joined = path_join(folder, entry);
    // The check looks at the entry alone, so ".." in the folder's own path doesn't trigger
    // normalising.
    out.push_back(needs_normalising(entry) ? normalize_path_lexically(joined) : std::move(joined));
  }
  return out;
}

std::vector<std::filesystem::path> config_relative_path(std::vector<std::string> entries,
                                                        const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) {
    // The components below are views into this path's text, so it must stay alive until
    // path_from_components has copied them. An absolute entry replaces the folder altogether.
    const std::filesystem::path joined = path_join(folder, entry);
    out.push_back(path_from_components(path_components(joined.native())));
  }
  return out;
}

}  // namespace orvane::engine::config
