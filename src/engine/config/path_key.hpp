// Component-wise path comparison: containment, depth, equality and hashing
// of host paths, independent of repeated separators and "." components.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::config {

// The components of a POSIX path: "/" for the root separator, then the names;
// empty names and "." names are dropped except a leading ".", ".." stays.
std::vector<std::string_view> path_components(std::string_view path);

// True when the components of `root` are a leading run of those of `path`.
bool path_contains(const std::filesystem::path& root, const std::filesystem::path& path);

// Number of components of `path`.
std::size_t path_depth(const std::filesystem::path& path);

bool path_equal(const std::filesystem::path& a, const std::filesystem::path& b);

// `path` without the leading components of `root` (which must contain it).
std::filesystem::path path_relative_to(const std::filesystem::path& root,
                                       const std::filesystem::path& path);

// The path that `path_components` cut into these components.
std::filesystem::path path_from_components(std::span<const std::string_view> components);

// Final component as text; empty when there is none.
std::string_view path_final_component(std::string_view path);

// Parent folder; empty when there is none.
std::filesystem::path path_parent(const std::filesystem::path& path);

// Path text for matching and messages: invalid UTF-8 replaced by U+FFFD.
std::string path_text_lossy(const std::filesystem::path& path);

// Hash and equality that agree with path_equal, for path-keyed containers. Only "/" separates
// here, a "\" stays inside a name, unlike core::path_key: the two kinds of map never mix.
struct PathHash {
  std::size_t operator()(const std::filesystem::path& p) const;
};
struct PathEq {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const {
    return path_equal(a, b);
  }
};

// `base` joined with `rel`; an absolute `rel` stands for itself.
std::filesystem::path path_join(const std::filesystem::path& base, std::string_view rel);

}  // namespace orvane::engine::config
