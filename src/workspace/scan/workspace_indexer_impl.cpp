// The workspace indexer: the file walk, then the collection and the index build over its lists.
#include <algorithm>

#include "workspace/config/config_source.hpp"
#include "workspace/scan/workspace_indexer.hpp"
#include "workspace/scan/build_workspace_index.hpp"
#include "workspace/scan/workspace_collection.hpp"

namespace orvane::workspace {
namespace {

// Builds the workspace index in two calls: one lists the files under the roots through an inner
// indexer, the other drops excluded paths from those lists, scans what is left and passes the
// scans to the index build. The caller carries the first call's result into the second, so the
// configuration can be loaded in between. That configuration, the stub index and the global
// creators may each be null, and empty ones then take their place; a null configuration excludes
// nothing.
std::vector<std::filesystem::path> without_excluded(const std::vector<std::filesystem::path>& files,
                                                    const ConfigView* config) {
  if (!config) return files;
  std::vector<std::filesystem::path> kept;
  kept.reserve(files.size());
  std::copy_if(files.begin(), files.end(), std::back_inserter(kept),
               [&](const std::filesystem::path& path) { return !config->is_excluded_path(path); });
  return kept;
}

class WorkspaceIndexerImpl final : public WorkspaceIndexer {
 public:
  // The walk comes first: the configuration is loaded from the folders it lists.
  WorkspaceScan collect_workspace_files(const std::vector<std::filesystem::path>& roots) const override {
    return walker_->collect_workspace_files(roots);
  }

  WorkspaceIndexBuild build_workspace_index(const WorkspaceScan& scan, const ConfigView* config,
                                            const IndexBuildInputs& inputs) const override {
    const engine::config::ConfigSet& settings = config ? config->config_set() : ConfigView::empty_config_set();
    workspace::WorkspaceCollection collection = workspace::scan_workspace_file_lists(without_excluded(scan.lua_files, config),
                                                               without_excluded(scan.xml_files, config), settings,
                                                               inputs.open_texts.get());
    WorkspaceIndexBuild out;
    // Counts scans, not listed paths: 3 Lua and 2 XML scans give 5. The count and the text copies
    // must be taken before the collection is moved into the index build below.
    out.files = collection.lua_scans.size() + collection.xml_scans.size();
    for (const auto& file : collection.lua_scans) out.texts.insert_or_assign(file.path.string(), file.scan.text);

    // Named locals, so the empty fallbacks live until the build call has returned.
    const engine::annotations::StubScanIndex no_stubs;
    const engine::annotations::GlobalCreators no_creators;
    out.index = workspace::build_workspace_index(std::move(collection), inputs.stub_index ? *inputs.stub_index : no_stubs,
                                           inputs.global_creators ? *inputs.global_creators : no_creators, settings);
    for (const auto& failure : out.index.unreadable) out.unreadable_files.emplace(failure.path, failure.error);
    return out;
  }

 private:
  std::shared_ptr<const WorkspaceIndexer> walker_ = make_file_collecting_indexer();
};

}  // namespace

std::shared_ptr<const WorkspaceIndexer> make_workspace_indexer() { return std::make_shared<WorkspaceIndexerImpl>(); }

}  // namespace orvane::workspace
