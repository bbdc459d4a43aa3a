// Whether the configuration treats a file as library code or as ignored: the test that keeps
// such files out of the unused-function report of `check`.
#pragma once

#include <filesystem>
#include <span>

#include "engine/config/config_set.hpp"

namespace orvane::cli {

class LibraryOrIgnored {
 public:
  // Reads the set's entries in place: the set must outlive the test.
  explicit LibraryOrIgnored(const engine::config::ConfigSet& config) : entries_(config.entries()) {}

  // True at the first entry, in the set's order, whose library entries claim the path (those
  // outside the root against the full path, those inside it against the root-relative path)
  // or whose `ignore` patterns match the root-relative path of a path under its root. False
  // for a set without entries.
  bool is_library_or_ignored(const std::filesystem::path& path) const;

 private:
  std::span<const engine::config::ConfigEntry> entries_;
};

}  // namespace orvane::cli
