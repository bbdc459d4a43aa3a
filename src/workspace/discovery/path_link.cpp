// The link test behind the choice between two paths of one file.
#include "workspace/discovery/path_link.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "engine/config/path_key.hpp"

namespace orvane::workspace {

namespace config = engine::config;

// Counts the leading components the two paths share, then climbs from the first path towards that
// common part, testing each step with lstat, which reports a link itself rather than its target.
// For w/x/f.lua against w/y/f.lua, it tests w/x/f.lua and w/x but not w.
bool path_runs_through_link(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto ac = config::path_components(a.native());
  const auto bc = config::path_components(b.native());
  const std::size_t shared =
      static_cast<std::size_t>(std::mismatch(ac.begin(), ac.end(), bc.begin(), bc.end()).first - ac.begin());
  std::filesystem::path current = a;
  while (!current.empty() && config::path_depth(current) > shared) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return true;
    current = config::path_parent(current);
  }
  return false;
}

}  // namespace orvane::workspace
