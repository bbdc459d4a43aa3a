// Listing one folder in a fixed order, so walks over the file system are the same on every machine.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvane::workspace {

// The entries of `folder` sorted by name in byte order. A folder that cannot be listed
// gives nothing; one that stops listing midway gives what was read.
std::vector<std::filesystem::directory_entry> sorted_folder_entries(const std::filesystem::path& folder);

// The same, with `error` set when the listing could not start or stopped midway (a folder
// without read permission included).
std::vector<std::filesystem::directory_entry> sorted_folder_entries(const std::filesystem::path& folder,
                                                                    std::error_code& error);

// A listing failure as the platform words it, with its number: "Permission denied (os error 13)".
std::string listing_error_text(const std::error_code& error);

}  // namespace orvane::workspace
