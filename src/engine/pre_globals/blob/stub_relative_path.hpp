// The name a stub file ships under: the label of the stub root it lies in and
// its path below that root, so that no folder of the generating machine ships.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::engine::pre_globals::blob {

// The three folders the stub files come from; an empty path is a root that
// matches nothing.
struct StubRoots {
  std::filesystem::path vendor;
  std::filesystem::path overrides;
  std::filesystem::path generated;
};

// "vendor/", "overrides/" or "generated/" followed by the path's components
// below the first root (in that order) that contains it component by component,
// joined by "/"; nothing when no root contains it. Both sides are compared
// lexically normalised: empty and "." components count for nothing, ".." steps back.
std::optional<std::string> stub_relative_path(const std::filesystem::path& path, const StubRoots& roots);

}  // namespace orvane::engine::pre_globals::blob
