// WalkReport: what a walk of a workspace folder passed over, for the warnings that name it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::workspace {

// A link to a folder that is the walked root, lies above it or outside it: not entered.
struct SkippedLink {
  std::filesystem::path link;
  std::filesystem::path target;  // where the link leads, all links resolved
  std::filesystem::path root;    // the root being walked
  friend bool operator==(const SkippedLink&, const SkippedLink&) = default;
};

// A folder that could not be listed, with the reason as the platform words it.
struct UnlistedFolder {
  std::filesystem::path path;
  std::string error;
  friend bool operator==(const UnlistedFolder&, const UnlistedFolder&) = default;
};

struct WalkReport {
  std::vector<SkippedLink> links;
  std::vector<UnlistedFolder> folders;
  // Some folder was entered through a link, so a file may have been listed twice.
  bool entered_links = false;
};

// The warning lines: "Not following the link ...", "Couldn't read the folder ...", each path
// shown by `display`.
template <class Display>
std::string skipped_link_warning(const SkippedLink& skipped, Display display) {
  return "Not following the link " + display(skipped.link) + ": it leads to " + skipped.target.string() +
         ", which is not inside " + skipped.root.string();
}
template <class Display>
std::string unlisted_folder_warning(const UnlistedFolder& folder, Display display) {
  return "Couldn't read the folder " + display(folder.path) + ", so the workspace is analyzed without it: " +
         folder.error;
}

}  // namespace orvane::workspace
