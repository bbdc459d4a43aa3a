// VisitedSets: the folders one root's walk has entered, by any route and without a link.
#pragma once

#include <unordered_set>

#include "workspace/discovery/file_identity.hpp"

namespace orvane::workspace {

struct VisitedSets {
  // Every folder entered, through a link or not: a linked folder already here is not entered again.
  std::unordered_set<FileIdentity, FileIdentityHash> all;
  // Folders entered without a link: a folder reached directly is skipped only when already here.
  std::unordered_set<FileIdentity, FileIdentityHash> direct;

  // Records a folder about to be entered; false when the walk must not enter it.
  bool enter(const std::filesystem::path& folder, bool through_link) {
    const auto id = file_identity_of_path(folder);
    // Without an identity a linked folder could close a loop; a direct one cannot.
    if (!id) return !through_link;
    const bool new_anywhere = all.insert(*id).second;
    if (through_link) return new_anywhere;
    return direct.insert(*id).second;
  }
};

}  // namespace orvane::workspace
