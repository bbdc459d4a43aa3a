// The profile command: where the time goes when one add-on folder is analysed, reported as
// info records on standard error with a progress line; runs entirely on the calling thread.
#include "cli/profile.hpp"

#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/check_report.hpp"
#include "cli/profile/edit_simulation.hpp"
#include "cli/profile/profile_layer.hpp"
#include "cli/profile/profile_report.hpp"
#include "cli/profile/profile_run.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/config/config_set.hpp"
#include "engine/config/path_key.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/post_build_registrations.hpp"
#include "platform/log.hpp"
#include "platform/process.hpp"
#include "workspace/scan/scan_workspace_once.hpp"

namespace orvane::cli {

namespace fs = std::filesystem;
namespace blob = engine::pre_globals::blob;

// Runs the whole command in order on one set of locals: the stubs feed the workspace scan, the
// scan feeds the workspace store, and the per-file analysis and the edit simulation read both.
// Failures of single files are only logged, so the result is a success once the folder check has
// passed.
platform::Result<void> run_profile(const fs::path& directory) {
  std::error_code error;
  // With an error_code this overload does not throw: a missing path or a failed lookup gives false
  // and takes the same exit as a plain file.
  if (!fs::is_directory(directory, error)) {
    platform::log_error(PROFILE_LOG_TARGET, "Not a directory: {}", engine::config::path_text_lossy(directory));
    platform::end_process(1);
  }

  // `started` is set once for the TOTAL line, while `clock` is restarted at the head of each timed
  // stage.
  const auto started = ProfileClock::now();
  auto clock = ProfileClock::now();
  blob::PrecomputedStubs stubs = blob::load_precomputed_stubs_or_exit();
  report_profile_line(stubs_load_line(elapsed_since(clock), stubs.scan_index.classes.size(),
                                      stubs.scan_index.returns.size()));

  // Outside every span but inside the total.
  const engine::annotations::GlobalCreators creators = blob::global_creators_of(stubs.globals);

  engine::config::ConfigSet config;
  clock = ProfileClock::now();
  const workspace::WorkspaceClassScan scan = workspace::scan_workspace_once({directory}, config, stubs.scan_index, creators);
  report_profile_line(
      workspace_scan_line(elapsed_since(clock), scan.classes.size(), scan.aliases.size(), scan.globals.size()));

  clock = ProfileClock::now();
  // The move empties `stubs.globals`, so the creators have to be derived before this point. From
  // here on only `stubs.scan_index` is read from `stubs`.
  const engine::analysis::StoreRef stub_store =
      std::make_shared<const engine::analysis::model::PreResolvedGlobals>(std::move(stubs.globals));
  engine::analysis::StoreRef workspace_store = stub_store;
  // With nothing declared, both handles share the one stub store and the store line reports the
  // stubs' own counts.
  if (!scan_declares_nothing(scan)) {
    engine::analysis::model::PreResolvedGlobals layer = build_profile_layer(*stub_store, scan);
    // `build_profile_layer` registers no events, so they are added here, while the layer is still
    // mutable and inside the store span.
    engine::pre_globals::add_event_types(layer, scan.events);
    workspace_store = std::make_shared<const engine::analysis::model::PreResolvedGlobals>(std::move(layer));
  }
  report_profile_line(store_line(elapsed_since(clock), workspace_store->symbols.len(),
                                 workspace_store->functions.len(), workspace_store->tables.len()));

  clock = ProfileClock::now();
  std::vector<fs::path> files;
  discover_lua_files(directory, files, config, /*keep_library=*/false);
  sort_profile_paths(files);
  report_profile_line(discovery_line(elapsed_since(clock), files.size()));

  const ProfileSteps steps = production_profile_steps();
  clock = ProfileClock::now();
  // The span around this call also covers reading files and writing progress, so it can exceed the
  // parse and analysis sums.
  ProfiledFiles profiled = profile_files(files, directory, workspace_store, steps, stderr);
  report_profile_line(analyze_all_line(elapsed_since(clock), profiled.totals));
  report_profile_line(breakdown_line(profiled.totals));
  report_profile_line(rule_line());
  // Taken before the sort and the simulation, which therefore do not count towards TOTAL.
  report_profile_line(total_line(elapsed_since(started)));

  sort_slowest_first(profiled.timings);
  report_profile_line(slowest_header_line());
  // Bounded by both limits: 3 timings give 3 lines, 40 give 10.
  for (std::size_t i = 0; i < profiled.timings.size() && i < 10; ++i) {
    const FileTiming& timing = profiled.timings[i];
    report_profile_line(slowest_file_line(timing, check_display_path(directory, timing.path)));
  }

  report_profile_line(simulation_header_line());
  // Nothing was analysed: there is no file to simulate an edit on.
  if (profiled.timings.empty()) return {};
  // The front entry is the slowest only because of the sort above. The two pointers refer to
  // locals of this function, which outlive the call.
  EditSimulationInputs simulation{profiled.timings.front().path, directory, stub_store, workspace_store,
                                  &stubs.scan_index, &scan};
  edit_simulation(simulation, steps);
  return {};
}

}  // namespace orvane::cli
