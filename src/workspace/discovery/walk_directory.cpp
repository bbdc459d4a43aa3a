// The recursive folder walk shared by every discovery of workspace files.
#include "workspace/discovery/walk_directory.hpp"

#include <system_error>

#include "engine/config/path_key.hpp"
#include "platform/grow_stack.hpp"
#include "workspace/discovery/folder_listing.hpp"
#include "workspace/discovery/visited_sets.hpp"

namespace orvane::workspace {

namespace fs = std::filesystem;

namespace {

// Lists one folder at a time, recurses into its subfolders and hands the other entries to the
// caller's callbacks, with one visited set and one report shared by the whole recursion. The root
// is resolved once at the start, so that link targets, resolved the same way, can be compared with
// it. A path that cannot be canonicalized falls back to its absolute, normalized form, then to
// itself.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::canonical(path, ec);
  if (!ec) return out;
  out = fs::absolute(path, ec).lexically_normal();
  return ec ? path : out;
}

struct TreeWalk {
  const FolderWalk& walk;
  WalkReport& report;
  fs::path root;
  fs::path resolved_root;
  VisitedSets visited;

  // The depth test shuts out the root itself: with root /w, a target /w/a passes and /w does not.
  bool inside_root(const fs::path& target) const {
    return engine::config::path_contains(resolved_root, target) &&
           engine::config::path_depth(target) > engine::config::path_depth(resolved_root);
  }

  void folder(const fs::path& path, bool through_link) {
    if (!visited.enter(path, through_link)) return;
    if (walk.enter && !walk.enter(path)) return;
    std::error_code listing;
    const auto entries = sorted_folder_entries(path, listing);
    // A folder gone since its parent was listed is no longer part of the workspace.
    const bool gone = listing == std::errc::no_such_file_or_directory || listing == std::errc::not_a_directory;
    if (listing && !gone) report.folders.push_back(UnlistedFolder{path, listing_error_text(listing)});
    for (const auto& entry : entries) {
      const fs::path& child = entry.path();
      if (walk.keep && !walk.keep(child)) continue;
      std::error_code ec;
      if (fs::is_directory(child, ec)) {
        // is_directory follows links, so a linked folder gets here too; only the entry itself
        // tells the two apart.
        const bool link = entry.is_symlink(ec);
        if (link) {
          fs::path target = resolved(child);
          if (!inside_root(target)) {
            // Inside a linked folder it is met again where the folder lies itself.
            if (!through_link) report.links.push_back(SkippedLink{child, std::move(target), root});
            continue;
          }
          report.entered_links = true;
        }
        // The link mark is passed down, so everything below a linked folder counts as reached
        // through a link.
        platform::grow_stack([&] { folder(child, through_link || link); });
        continue;
      }
      // A dangling link also lands here, since is_directory answers false for it.
      if (walk.file) walk.file(entry);
    }
  }
};

}  // namespace

void walk_folder_tree(const fs::path& root, const FolderWalk& walk, WalkReport& report) {
  TreeWalk tree{walk, report, root, resolved(root), {}};
  tree.folder(root, false);
}

}  // namespace orvane::workspace
