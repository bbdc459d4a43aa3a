// The one walk over a workspace folder's tree: the workspace discovery, the server's file
// collection and the commands' file lists all go through it.
#pragma once

#include <filesystem>
#include <functional>

#include "workspace/discovery/walk_report.hpp"

namespace orvane::workspace {

struct FolderWalk {
  // Each folder about to be listed, the root first; false leaves it unlisted. May be empty.
  std::function<bool(const std::filesystem::path&)> enter;
  // Each entry of a listed folder; false leaves it out (not walked, not a file). May be empty.
  std::function<bool(const std::filesystem::path&)> keep;
  // Each kept entry that is not a folder.
  std::function<void(const std::filesystem::directory_entry&)> file;
};

// Depth first, each folder's entries in byte order of their names; a subfolder is walked at
// the place its name sorts. A folder already entered (see VisitedSets) is not entered again.
// A link to a folder is entered only when the folder lies inside `root` (below it, not the
// root itself nor above it): anything else could reach any folder of the machine. Skipped
// links (those outside linked folders, which are met again where the folder lies) and folders
// that cannot be listed are added to `report`; nothing else is reported.
void walk_folder_tree(const std::filesystem::path& root, const FolderWalk& walk, WalkReport& report);

}  // namespace orvane::workspace
