// The least workspace indexer: the file walk, and an index build that only reads the files.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/log.hpp"
#include "workspace/config/config_source.hpp"
#include "workspace/discovery/dedupe_by_file_identity.hpp"
#include "workspace/discovery/file_extension.hpp"
#include "workspace/discovery/walk_directory.hpp"
#include "workspace/display_path.hpp"
#include "workspace/scan/workspace_indexer.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::workspace {
namespace {

// Lists a workspace's files and makes an index build that holds nothing but read results. The
// first method walks the root folders, sorts what it finds into Lua, XML and configuration lists,
// and logs what the walk passed over. The second takes that listing, reads the Lua files over the
// pool, counts those it could read and records the errors of those it could not. The class has no
// state, so the two calls are tied only by the `WorkspaceScan` passed between them.
constexpr std::string_view kServicesScanTarget = "orvane_lsp::lsp::main_loop::scan";

class FileCollectingIndexer final : public WorkspaceIndexer {
 public:
  WorkspaceScan collect_workspace_files(const std::vector<std::filesystem::path>& roots) const override {
    WorkspaceScan scan;
    workspace::WalkReport passed_over;
    // Depth first, parents before their children, siblings by name (the commands' walk).
    workspace::FolderWalk walk;
    walk.enter = [&](const std::filesystem::path& folder) {
      // Folders stay in walk order; unlike the file lists, this one is neither deduplicated nor
      // sorted below.
      scan.folders.push_back(folder);
      return true;
    };
    walk.file = [&](const std::filesystem::directory_entry& entry) {
      std::error_code type_ec;
      // The overload with an error code does not throw: an entry whose type cannot be found out
      // counts as not regular and is skipped.
      if (!entry.is_regular_file(type_ec)) return;
      const std::filesystem::path name = entry.path().filename();
      const auto extension = workspace::file_name_extension(name.native());
      if (name == ".orvanerc.json") {
        scan.config_files.push_back(entry.path());
      } else if (extension == "lua") {
        scan.lua_files.push_back(entry.path());
      } else if (extension == "xml") {
        scan.xml_files.push_back(entry.path());
      }
    };
    for (const auto& root : roots) {
      std::error_code ec;
      // A root that does not exist or is not a folder is passed over without a warning.
      if (std::filesystem::is_directory(root, ec)) workspace::walk_folder_tree(root, walk, passed_over);
    }
    const auto shown = [&](const std::filesystem::path& path) { return workspace::display_path_in_workspace(path, roots); };
    for (const auto& link : passed_over.links) platform::log_warn(kServicesScanTarget, "{}", workspace::skipped_link_warning(link, shown));
    for (const auto& folder : passed_over.folders) {
      platform::log_warn(kServicesScanTarget, "{}", workspace::unlisted_folder_warning(folder, shown));
    }
    // A folder entered through a link, or a root given twice, lists its files twice.
    if (passed_over.entered_links || roots.size() > 1) {
      workspace::dedupe_by_file_identity(scan.lua_files);
      workspace::dedupe_by_file_identity(scan.xml_files);
      workspace::dedupe_by_file_identity(scan.config_files);
    }
    // Sorting makes the order independent of the walk and of the order of the roots. Paths compare
    // part by part, not as plain strings: `a/b.lua` comes before `a-b.lua`, because the part `a`
    // is less than `a-b.lua`.
    std::sort(scan.lua_files.begin(), scan.lua_files.end());
    std::sort(scan.xml_files.begin(), scan.xml_files.end());
    std::sort(scan.config_files.begin(), scan.config_files.end());
    return scan;
  }

  WorkspaceIndexBuild build_workspace_index(const WorkspaceScan& scan, const ConfigView* config,
                                            const IndexBuildInputs&) const override {
    auto reads = workspace::map_files(scan.lua_files, [&](const std::filesystem::path& path) {
      // An excluded file gives an empty result, so it is neither counted nor reported. A null
      // `config` excludes nothing.
      if (config && config->is_excluded_path(path)) return std::optional<workspace::ReadStepResult<bool>>();
      // The scan step ignores the text and returns a bare mark, so only the outcome of the read
      // matters.
      auto step = workspace::read_step(workspace::WorkspaceFileRecord{path}, nullptr,
                            [](const std::filesystem::path&, std::string_view) { return std::optional(true); });
      return std::optional(std::move(step));
    });
    WorkspaceIndexBuild out;
    for (auto& step : reads) {
      if (step.kind == workspace::ReadStepResult<bool>::Kind::Unreadable) {
        out.unreadable_files.emplace(step.file.path, std::move(step.error));
      } else if (step.kind == workspace::ReadStepResult<bool>::Kind::Scanned) {
        // Steps of any kind other than these two add to neither the count nor the errors.
        ++out.files;
      }
    }
    return out;
  }
};

}  // namespace

std::shared_ptr<const WorkspaceIndexer> make_file_collecting_indexer() {
  return std::make_shared<FileCollectingIndexer>();
}

}  // namespace orvane::workspace
