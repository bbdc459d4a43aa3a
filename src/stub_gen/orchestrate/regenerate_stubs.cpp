// The spine of the regeneration: set-up, the rows in order with their timing lines,
// the work folders, the abort rule and the count check, the blobs, and cleanup.
#include "stub_gen/orchestrate/regenerate_stubs.hpp"

#include <stdlib.h>
#include <fmt/format.h>
#include <tbb/global_control.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/write_stub_blobs.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "stub_gen/finish_stub_bundle.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/orchestrate/background_job.hpp"
#include "stub_gen/orchestrate/provenance.hpp"
#include "stub_gen/orchestrate/regeneration_run.hpp"
#include "stub_gen/orchestrate/regeneration_steps.hpp"
#include "stub_gen/orchestrate/run_endings.hpp"
#include "stub_gen/orchestrate/source_checkouts.hpp"
#include "stub_gen/orchestrate/two_passes.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/sources/cache_dir.hpp"
#include "stub_gen/sources/git.hpp"
#include "stub_gen/sources/wago_global_csvs.hpp"
#include "stub_gen/sources/wiki_function_names.hpp"
#include "stub_gen/stub_checks.hpp"
#include "stub_gen/stub_pass.hpp"
#include "stub_gen/stub_timing.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;
namespace blob = engine::pre_globals::blob;

namespace {

// The shift is done in size_t: 16 times 1,048,576 gives 16,777,216 bytes, which is 16 MiB for each
// pool worker.
constexpr std::size_t WORKER_STACK_BYTES = std::size_t{16} << 20;

using WikiJob = BackgroundJob<platform::Result<WikiFunctionNames>>;
using CsvJob = BackgroundJob<platform::Result<GlobalCsvData>>;

// Must run before the first parallel work, because a worker that is already running keeps the
// stack it was started with. The function-local static creates the control once, and it is never
// deleted, since the setting holds only while the object exists.
void build_worker_pool() {
  // Lives for the process: every pool worker started from now on gets the large stack.
  static tbb::global_control* stack_size =
      new tbb::global_control(tbb::global_control::thread_stack_size, WORKER_STACK_BYTES);
  (void)stack_size;
  // Reads the setting back instead of assuming it took effect. A smaller value only warns, and the
  // run goes on.
  const std::size_t active = tbb::global_control::active_value(tbb::global_control::thread_stack_size);
  if (active < WORKER_STACK_BYTES) {
    platform::log_warn(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                       "The global worker pool was already initialised: its stack size is {} bytes", active);
  }
}

// A folder of this run's own in the temporary folder (mode 0700), so two runs never share one.
void make_work_folders(RegenerationRun& run) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) internal_error("failed to find the temporary folder: " + ec.message());
  // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string;
  // after the call it holds the real folder name.
  std::string pattern = (temp / "orvane-ls-stub-gen-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    internal_error("failed to create the work folder " + pattern + ": " + std::error_code(errno, std::generic_category()).message());
  }
  // The three paths below are only names at this point. generated_dir lies inside scan_dir, so
  // resetting scan_dir also empties it.
  run.work_dir = absolute_git_folder(pattern);
  run.scan_dir = run.work_dir / "scan-stubs";
  run.generated_dir = run.scan_dir / "generated";
  run.combined_dir = run.work_dir / "combined-stubs";
}

// Leaves an empty folder at the path: old contents go, missing parents are made, and a folder that
// did not exist before is no error.
void reset_work_folder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  if (ec) internal_error("failed to create " + folder.string() + ": " + ec.message());
}

// Only logs, one line per failure. The caller returns the failed result that ends the run.
void abort_over_source_failures(const std::vector<std::string>& failures) {
  for (const std::string& failure : failures) {
    platform::log_error(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Data source failure: {}", failure);
  }
}

// Runs the rows strictly in order on the calling thread; only the two fetch jobs overlap them. Two
// endings are used for failures: fatal_stop (status 1) where the sources, the cache folder or the
// CSV data cannot be had, and internal_error (status 101) for the rest.
void run_regeneration() {
  platform::Result<StubSources> sources = read_stub_sources();
  if (!sources.ok()) fatal_stop(sources.failure().message);

  RegenerationRun run;
  // Moved in before anything borrows from it; the paths below and both background jobs read
  // run.sources, not the local result.
  run.sources = std::move(sources).value();
  build_worker_pool();
  run.stubs_root = run.sources.stubs_root;
  run.overrides_dir = run.stubs_root / "overrides";
  run.blob_path = run.stubs_root / blob::STUB_BLOB_FILE_NAME;
  platform::Result<fs::path> cache = prepare_stub_gen_cache_dir();
  if (!cache.ok()) fatal_stop(cache.failure().message);
  // Absolute, so that no folder reaching git's arguments can read as an option.
  run.clones_dir = absolute_git_folder(cache.value() / "clones");
  // Start of the span that row 23 reports. Reading the sources and preparing the cache folder fall
  // before it and are not counted.
  run.run_start = StubTimer::Clock::now();
  StubTimer timer;

  // Both jobs hold this reference while the rows go on, so run.sources must not be changed, moved
  // or destroyed until the CSV join in row 7 and the wiki join in row 8.
  const StubSources& job_sources = run.sources;
  platform::Result<std::unique_ptr<WikiJob>> wiki_job =
      WikiJob::start("wiki function names fetch", [&job_sources] { return wiki_function_names(job_sources); });
  if (!wiki_job.ok()) internal_error(wiki_job.failure().message);
  platform::Result<std::unique_ptr<CsvJob>> csv_job =
      CsvJob::start("wago CSV fetch", [&job_sources] { return fetch_wago_global_csvs(job_sources); });
  if (!csv_job.ok()) internal_error(csv_job.failure().message);

  resolve_resource_commits(run);
  make_work_folders(run);
  check_out_annotations(run);
  timer.checkpoint(row_label(1));

  // Both folders must exist and be empty before the copies. The annotations and overrides are
  // copied into combined_dir, which needs the checkout made in row 1.
  reset_work_folder(run.scan_dir);
  reset_work_folder(run.combined_dir);
  copy_dir_recursive(run.annotations_checkout / "Annotations", run.combined_dir / "Annotations");
  copy_dir_recursive(run.overrides_dir, run.combined_dir / "overrides");
  check_out_ui_sources(run);
  timer.checkpoint(row_label(2));

  read_ui_source_heads(run);
  RegenerationSteps::parse_retail_api_docs(run);
  timer.checkpoint(row_label(3));
  RegenerationSteps::fetch_branch_resources(run);
  timer.checkpoint(row_label(4));
  RegenerationSteps::extract_retail_constants(run);
  timer.checkpoint(row_label(5));
  RegenerationSteps::scan_utility_tables(run);
  timer.checkpoint(row_label(6));

  RegenerationSteps::begin_global_stubs(run);
  // Two results are nested here: the outer one tells whether the job itself ran, the inner one
  // whether the fetch succeeded. The outer must be checked first, because value() is the way to
  // the inner one.
  platform::Result<platform::Result<GlobalCsvData>> csv = csv_job.value()->join();
  if (!csv.ok()) internal_error(csv.failure().message);
  if (!csv.value().ok()) fatal_stop(csv.value().failure().message);
  RegenerationSteps::generate_global_stubs(run, std::move(csv.value()).value());
  timer.checkpoint(row_label(7));

  RegenerationSteps::begin_wiki_names(run);
  platform::Result<platform::Result<WikiFunctionNames>> wiki = wiki_job.value()->join();
  if (!wiki.ok()) internal_error(wiki.failure().message);
  // Unlike the CSV data, the inner result is handed on unopened, so a failed wiki fetch does not
  // stop the run here; the step receives the failure.
  RegenerationSteps::take_wiki_function_names(run, std::move(wiki).value());
  timer.checkpoint(row_label(8));

  RegenerationSteps::fetch_wiki_pages(run);
  timer.checkpoint(row_label(9));
  RegenerationSteps::generate_classic_stubs(run);
  timer.checkpoint(row_label(10));
  RegenerationSteps::enrich_widgets(run);
  timer.checkpoint(row_label(11));
  RegenerationSteps::write_wiki_blizzard_stubs(run);
  timer.checkpoint(row_label(12));
  RegenerationSteps::merge_enums_constants_events(run);
  timer.checkpoint(row_label(13));

  // Takes the timer along because rows 14 to 20 are timed inside the call.
  StubPass pass = scan_and_build_both_passes(run, timer).pass;

  // Both sizes must be read before the pass is moved into finish_stub_bundle. The count check
  // later holds them against what the bundle really stores.
  const std::uint64_t scanned_globals = pass.globals.size();
  const std::uint64_t scanned_classes = pass.classes.size();
  blob::PrecomputedStubs bundle = finish_stub_bundle(std::move(pass));
  // Shared by two hooks: after_paths_rewritten fills it and between_blobs writes it into the
  // provenance text. It lives out here because the hooks capture by reference and run inside
  // write_stub_blobs.
  ProvenanceCounts counts;
  blob::StubBlobStage stage;
  stage.roots = {run.annotations_checkout, run.overrides_dir, run.generated_dir};
  stage.generation_folders = {run.annotations_checkout, run.clones_dir, run.work_dir, run.overrides_dir};
  stage.stubs_dir = run.stubs_root;
  stage.after_paths_rewritten = [&](const blob::PrecomputedStubs& rewritten,
                                    std::uint64_t embedded_files) -> platform::Result<void> {
    // Source failures are judged before the counts, so a run with two failed sources logs both,
    // reports "2 data source(s)" and never reaches the count check.
    if (!run.source_failures.empty()) {
      abort_over_source_failures(run.source_failures);
      return platform::fail(fmt::format(
          "Stub regeneration aborted — {} data source(s) failed or returned insufficient data. This usually "
          "indicates a network failure or upstream repo structure change. Check the log output above for errors.",
          run.source_failures.size()));
    }
    // The first three counts come from the rewritten bundle, but the embedded files are known only
    // to the blob writer, which passes their number in.
    counts = {rewritten.globals.symbols.len(), rewritten.globals.functions.len(), rewritten.globals.tables.len(),
              embedded_files};
    return check_stub_counts(counts.symbols, counts.functions, counts.tables, counts.embedded_files, scanned_globals,
                             scanned_classes);
  };
  // Row 21 ends in the middle of write_stub_blobs, so its checkpoint has to be a hook; the rest of
  // that call is timed as row 22.
  stage.files_body_compressed = [&] { timer.checkpoint(row_label(21)); };
  stage.between_blobs = [&](const fs::path&) { return write_provenance(run, counts); };
  platform::Result<blob::StubBlobsWritten> written = blob::write_stub_blobs(bundle, stage);
  if (!written.ok()) internal_error(written.failure().message);
  timer.checkpoint(row_label(22));

  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Cleaning up temp dir...");
  std::error_code ec;
  // The error is ignored, since the blobs are already written and a leftover folder should not
  // fail the run. The clones lie under the cache folder, not under work_dir, so they survive for
  // later runs. A run that ends early does not get here and leaves its work folder on disk.
  fs::remove_all(run.work_dir, ec);
  if (platform::log_enabled(platform::LogLevel::Debug, STUB_GEN_ORCHESTRATE_LOG_TARGET)) {
    // The total is measured from run_start, not through the timer, and only when debug logging
    // will show it.
    const double total = std::chrono::duration<double>(StubTimer::Clock::now() - run.run_start).count();
    platform::log_debug(STUB_GEN_ORCHESTRATE_LOG_TARGET, "{}", timing_line(row_label(23), total));
  }
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Done!");
}

}  // namespace

void regenerate_stubs() {
  // The command has no failure guard above it: whatever its own steps throw ends as an internal error.
  platform::Result<void> done = platform::run_guarded("regenerate-stubs", [] { run_regeneration(); });
  if (!done.ok()) internal_error(done.failure().message);
}

}  // namespace orvane::stub_gen
