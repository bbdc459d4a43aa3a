// Whether a path reaches its file through a symbolic link that another path avoids.
#pragma once

#include <filesystem>

namespace orvane::workspace {

// True when `a`, or one of its folders below the components it shares with `b`, is itself a
// symbolic link. A component whose metadata cannot be read counts as no link.
bool path_runs_through_link(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace orvane::workspace
