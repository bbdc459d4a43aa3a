// Reading a path's identity from the file system.
#include "workspace/discovery/file_identity.hpp"

#include <sys/stat.h>

namespace orvane::workspace {

std::optional<FileIdentity> file_identity_of_path(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace orvane::workspace
