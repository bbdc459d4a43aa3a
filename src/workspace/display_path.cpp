// Workspace-relative display of paths.
#include "workspace/display_path.hpp"

#include <vector>

#include "platform/utf8_repair.hpp"

namespace orvane::workspace {

namespace {

// Splits paths into components and matches roots against them whole, so /w/ab does not lie under
// /w/a even though the text does. Empty and "." parts are dropped, which makes a/./b/ equal to
// a/b, while ".." stays as an ordinary component.
std::vector<std::string> components(const std::filesystem::path& p) {
  std::vector<std::string> out;
  for (const auto& part : p) {
    std::string s = part.string();
    if (s.empty() || s == ".") continue;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

std::string display_path(const std::filesystem::path& path) { return platform::replace_invalid_utf8(path.string()); }

bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& root) {
  const auto p = components(path);
  const auto r = components(root);
  if (r.size() > p.size()) return false;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (p[i] != r[i]) return false;
  }
  return true;
}

std::string display_path_in_workspace(const std::filesystem::path& path,
                                      std::span<const std::filesystem::path> roots) {
  const auto p = components(path);
  for (const auto& root : roots) {
    const auto r = components(root);
    // A root with more components than the path cannot contain it; this also keeps p[i] in range
    // below.
    if (r.size() > p.size()) continue;
    bool prefix = true;
    for (std::size_t i = 0; i < r.size() && prefix; ++i) prefix = p[i] == r[i];
    if (!prefix) continue;
    // The rest is joined with '/' on every platform. The first matching root returns at once, even
    // if a later one is deeper.
    std::string out;
    for (std::size_t i = r.size(); i < p.size(); ++i) {
      if (!out.empty()) out.push_back('/');
      out += p[i];
    }
    return platform::replace_invalid_utf8(out);
  }
  return display_path(path);
}

}  // namespace orvane::workspace
