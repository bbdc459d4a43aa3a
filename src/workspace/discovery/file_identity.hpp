// FileIdentity: what makes a file or folder the same object on disk, whatever path names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvane::workspace {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return static_cast<std::size_t>(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
  }
};

// The device and inode of what `path` names, links followed; none when it cannot be queried.
std::optional<FileIdentity> file_identity_of_path(const std::filesystem::path& path);

}  // namespace orvane::workspace
