// Listing one folder in a fixed order, so walks over the file system are the same on every machine.
#pragma once

#include <filesystem>
#include <vector>

namespace orvane::server::lsp {

// The entries of `folder` sorted by name in byte order. A folder that cannot be listed
// gives nothing; one that stops listing midway gives what was read.
std::vector<std::filesystem::directory_entry> sorted_folder_entries(const std::filesystem::path& folder);

}  // namespace orvane::server::lsp
