// Folder listings sorted by name.
#include "workspace/discovery/folder_listing.hpp"

#include <algorithm>

namespace orvane::workspace {

namespace {

// Reads one folder's entries and sorts them by file name. Both public overloads share this helper:
// the first discards the error and treats a folder that denies permission as empty, the second
// passes either kind of failure to the caller.
std::vector<std::filesystem::directory_entry> list(const std::filesystem::path& folder,
                                                   std::filesystem::directory_options options, std::error_code& ec) {
  std::vector<std::filesystem::directory_entry> entries;
  ec.clear();
  std::filesystem::directory_iterator it(folder, options, ec);
  // Construction and increment both use their error_code forms, so a listing failure ends the loop
  // through ec instead of an exception.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) entries.push_back(*it);
  // The directory's own order depends on the file system; names in byte order do not.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    // Comparing the native strings applies no locale or case folding, so B.lua comes before a.lua.
    return a.path().filename().native() < b.path().filename().native();
  });
  return entries;
}

}  // namespace

std::vector<std::filesystem::directory_entry> sorted_folder_entries(const std::filesystem::path& folder) {
  std::error_code ec;
  return list(folder, std::filesystem::directory_options::skip_permission_denied, ec);
}

std::vector<std::filesystem::directory_entry> sorted_folder_entries(const std::filesystem::path& folder,
                                                                    std::error_code& error) {
  return list(folder, std::filesystem::directory_options::none, error);
}

std::string listing_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace orvane::workspace
