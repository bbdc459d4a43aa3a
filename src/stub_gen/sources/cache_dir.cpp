// The download cache folder.
#include "stub_gen/sources/cache_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Picks the download cache folder from the environment and, before use, checks it only when no
// variable names a place for it. All three functions read the same three variables afresh, so they
// agree only while the environment stays unchanged between calls. Preparation returns a folder
// under a variable as it is, without creating it.
fs::path stub_gen_cache_dir() {
  if (const char* local = std::getenv("LOCALAPPDATA")) return fs::path(local) / "orvane-ls";
  if (const char* xdg = std::getenv("XDG_CACHE_HOME")) return fs::path(xdg) / "orvane-ls";
  if (const char* home = std::getenv("HOME")) return fs::path(home) / ".cache" / "orvane-ls";
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / "orvane-ls";
}

bool stub_gen_cache_dir_is_shared() {
  return std::getenv("LOCALAPPDATA") == nullptr && std::getenv("XDG_CACHE_HOME") == nullptr &&
         std::getenv("HOME") == nullptr;
}

platform::Result<fs::path> prepare_stub_gen_cache_dir() {
  const fs::path folder = stub_gen_cache_dir();
  if (!stub_gen_cache_dir_is_shared()) return folder;
  // Another user could have planted the name: it must be ours, a real folder and closed to others.
  (void)::mkdir(folder.c_str(), 0700);
  struct stat info {};
  // An existing folder makes mkdir fail, which is normal on a second run, so this check decides
  // instead. lstat doesn't follow a link, so a link fails S_ISDIR.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return platform::fail("cache folder " + folder.string() + " is not a private folder of this user");
  }
  return folder;
}

}  // namespace orvane::stub_gen
