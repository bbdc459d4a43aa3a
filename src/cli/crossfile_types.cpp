// The crossfile-types command: per folder, the global and field paths whose type text differs
// between the files that use them.
#include "cli/crossfile_types.hpp"

#include <algorithm>
#include <span>
#include <system_error>
#include <utility>

#include "cli/crossfile/checked_output.hpp"
#include "cli/crossfile/crossfile_report.hpp"
#include "cli/crossfile/file_accesses.hpp"
#include "cli/crossfile/folding.hpp"
#include "cli/crossfile/path_table.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/analysis/queries/access_paths/table_path_maps.hpp"
#include "engine/config/config_set.hpp"
#include "engine/config/path_key.hpp"
#include "platform/log.hpp"
#include "platform/process.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli {

namespace {

// One folder's section: its own workspace, released before the next folder starts.
std::string crossfile_folder_section(const std::filesystem::path& folder, bool accesses) {
  // Declared before the workspace, so it is destroyed after the workspace that was built with it.
  engine::config::ConfigSet config;
  const CliWorkspace workspace =
      build_workspace({folder}, config, /*with_stubs=*/true, /*implicit_protected_prefix=*/false,
                      /*attach_config=*/true);
  const engine::analysis::model::TablePathMap& table_paths =
      engine::analysis::queries::store_table_paths(*workspace.store);

  std::vector<std::filesystem::path> files;
  discover_lua_files(folder, files, config, /*keep_library=*/false);
  // A file's position in this list is its number from here on, so sorting has to come before the
  // indices are handed out. It also makes the numbering independent of the order of discovery.
  std::sort(files.begin(), files.end());

  std::vector<std::uint64_t> indices(files.size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  // The callback captures by reference and receives only the index, so the file list, config and
  // table paths must stay unchanged until map_files returns.
  std::vector<std::vector<crossfile::AccessRecord>> per_file =
      workspace::map_files(indices, [&](const std::uint64_t& index) -> std::optional<std::vector<crossfile::AccessRecord>> {
        return crossfile::collect_file_accesses(index, files[index], workspace.store, config, table_paths);
      });
  std::vector<crossfile::AccessRecord> records;
  std::size_t total = 0;
  for (const auto& list : per_file) total += list.size();
  records.reserve(total);
  for (auto& list : per_file) std::move(list.begin(), list.end(), std::back_inserter(records));
  per_file.clear();

  std::string out;
  // The listing reads the records, so it has to be made before they are moved into gather_accesses
  // below.
  if (accesses) out = crossfile::access_listing(records, files, folder);

  crossfile::FolderReport report;
  report.folder = folder;
  report.files = files;
  // Counted before grouping, so the total includes accesses without a path and the table writes
  // that gather_accesses drops.
  report.counters.accesses = records.size();
  report.counters.files = files.size();
  crossfile::GatheredAccesses gathered = crossfile::gather_accesses(std::move(records));
  report.receivers = std::move(gathered.receivers);
  // The inner call also fills the shared and disagreement counters of the report. Disagreements
  // are counted before folding: one record that takes in two children still counts as 3.
  report.top_level = crossfile::fold_disagreements(crossfile::shared_disagreements(std::move(gathered.paths), report.counters));
  // Runs after folding because it sorts each record's children as well as the top level.
  crossfile::order_disagreements(report.top_level);
  out.append(crossfile::folder_report_text(report));
  return out;
}

}  // namespace

platform::Result<void> run_crossfile_types(const std::vector<std::filesystem::path>& directories, bool accesses) {
  // All directories are checked before the first section is built, so one bad argument ends the
  // process with code 1 and no partial report. The error_code overload returns false on failure
  // instead of throwing, so a path that cannot be queried is also refused.
  for (const std::filesystem::path& directory : directories) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
      platform::log_error(crossfile::CROSSFILE_LOG_TARGET, "Not a directory: {}", engine::config::path_text_lossy(directory));
      platform::end_process(1);
    }
  }
  if (directories.empty()) return {};
  crossfile::CheckedOutput out;
  for (std::size_t i = 0; i < directories.size(); ++i) {
    // The separator goes before each section except the first, so two folders give one empty line
    // between them and none at the end.
    if (i > 0) {
      if (auto written = out.write("\n"); !written.ok()) return written;
    }
    if (auto written = out.write(crossfile_folder_section(directories[i], accesses)); !written.ok()) return written;
  }
  // The command's result is that of finishing the output, so a failure reported here reaches the
  // caller even if each write succeeded.
  return out.finish();
}

}  // namespace orvane::cli
