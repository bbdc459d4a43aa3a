// Searching a payload for the generating machine's folders.
#include "engine/pre_globals/blob/generation_path.hpp"

#include <algorithm>
#include <functional>
#include <string>

namespace orvane::engine::pre_globals::blob {

// Searches the payload's raw bytes for the native path text of one folder after another, in list
// order, and stops at the first that occurs.
std::optional<std::filesystem::path> find_generation_path(std::span<const std::uint8_t> payload,
                                                          const std::vector<std::filesystem::path>& folders) {
  const char* begin = reinterpret_cast<const char*>(payload.data());
  const char* end = begin + payload.size();
  for (const std::filesystem::path& folder : folders) {
    const std::string& needle = folder.native();
    // std::search finds an empty needle at the start of its range, so an empty path would be
    // reported for any non-empty payload.
    if (needle.empty()) continue;
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    if (std::search(begin, end, searcher) != end) return folder;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::pre_globals::blob
