// One path per file: later paths of a file already listed are dropped.
#pragma once

#include <filesystem>
#include <vector>

namespace orvane::workspace {

// Keeps, for each file, the first path found, unless that path runs through a link where a
// later one does not: then the later one, at its own position. Paths without an identity
// merge only with the same text. The order of the kept paths is unchanged.
void dedupe_by_file_identity(std::vector<std::filesystem::path>& paths);

}  // namespace orvane::workspace
