// Stub paths relative to the stub roots.
#include "engine/pre_globals/blob/stub_relative_path.hpp"

#include <string_view>
#include <vector>

namespace orvane::engine::pre_globals::blob {

namespace {

// The components of a path text split at "/", empty and "." ones left out; a
// leading "/" is a component of its own so that relative and absolute never mix.
std::vector<std::string_view> components(std::string_view text) {
  std::vector<std::string_view> parts;
  if (text.starts_with('/')) parts.push_back("/");
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::optional<std::string> below(const std::vector<std::string_view>& path, const std::filesystem::path& root,
                                 std::string_view label) {
  if (root.empty()) return std::nullopt;
  const std::string root_text = root.lexically_normal().string();
  const std::vector<std::string_view> prefix = components(root_text);
  if (prefix.empty() || path.size() <= prefix.size()) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (path[i] != prefix[i]) return std::nullopt;
  }
  std::string relative(label);
  for (std::size_t i = prefix.size(); i < path.size(); ++i) {
    if (i > prefix.size()) relative.push_back('/');
    relative.append(path[i]);
  }
  return relative;
}

}  // namespace

std::optional<std::string> stub_relative_path(const std::filesystem::path& path, const StubRoots& roots) {
  // ".." steps are taken first, so a path that climbs out of a root is not under it.
  const std::string text = path.lexically_normal().string();
  const std::vector<std::string_view> parts = components(text);
  if (auto relative = below(parts, roots.vendor, "vendor/")) return relative;
  if (auto relative = below(parts, roots.overrides, "overrides/")) return relative;
  return below(parts, roots.generated, "generated/");
}

}  // namespace orvane::engine::pre_globals::blob
