// Folder listings sorted by name.
#include "server/lsp/folder_listing.hpp"

#include <algorithm>
#include <system_error>

namespace orvane::server::lsp {

std::vector<std::filesystem::directory_entry> sorted_folder_entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) entries.push_back(*it);
  // The directory's own order depends on the file system; names in byte order do not.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.path().filename().native() < b.path().filename().native();
  });
  return entries;
}

}  // namespace orvane::server::lsp
