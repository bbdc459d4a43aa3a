// Packing stub files into the stub blobs: scan, build, finish, write aside, load, move in.
#include "stub_gen/stub_pack.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/blob/write_stub_blobs.hpp"
#include "platform/log.hpp"
#include "stub_gen/finish_stub_bundle.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/stub_pass.hpp"
#include "stub_gen/stub_timing.hpp"
#include "workspace/display_path.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;
namespace blob = engine::pre_globals::blob;
using Clock = std::chrono::steady_clock;

namespace {

// Absolute and normalised, without a trailing separator, so root and guard texts match the scanned paths.
fs::path absolute_folder(const fs::path& folder) {
  std::error_code ec;
  fs::path out = fs::absolute(folder, ec);
  if (ec) out = folder;
  out = out.lexically_normal();
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

std::string shown(const fs::path& path) { return workspace::display_path(path); }

// Removes the staging folder however the pack ends.
struct StagingFolder {
  fs::path path;
  ~StagingFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

platform::Result<StubPackReport> pack_stubs(const StubPackOptions& options) {
  const fs::path vendor = absolute_folder(options.vendor);
  const fs::path overrides = absolute_folder(options.overrides);
  const fs::path generated = options.generated ? absolute_folder(*options.generated) : fs::path();
  const fs::path out = absolute_folder(options.out);

  std::error_code ec;
  if (!fs::is_directory(vendor, ec)) return platform::fail("vendor folder not found: " + shown(vendor));
  // A checkout always has its Core folder; without it the blobs would be empty, not the game API.
  const fs::path core = vendor / "Annotations" / "Core";
  if (!fs::is_directory(core, ec)) return platform::fail("vendor folder has no Annotations/Core: " + shown(vendor));
  const std::vector<fs::path> vendor_folders = {core, vendor / "Annotations" / "FrameXML"};

  StubPackReport report;
  StubTimer timer;
  // Without our generated files the vendor files they would replace are the only source of
  // the `Enum.` tables, the events and the documented functions, so no stem is fixed.
  const std::vector<std::string> fixed_stems = options.generated ? GENERATED_STUB_STEMS : std::vector<std::string>{};
  PathSet override_paths;
  platform::Result<std::vector<fs::path>> listed =
      list_stub_files(vendor_folders, generated, overrides, fixed_stems, override_paths);
  if (!listed.ok()) return listed.failure();

  std::vector<std::string> source_failures;
  StubPass pass = scan_and_build_stub_pass(listed.value(), override_paths, FlavorMap{}, 1, source_failures, timer);
  report.phases.push_back({"scan", timer.laps().at(0).second});
  report.phases.push_back({"build", timer.laps().at(1).second});
  if (!source_failures.empty()) {
    for (const std::string& failure : source_failures) {
      platform::log_error(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Data source failure: {}", failure);
    }
    return platform::fail(
        fmt::format("{} stub file(s) could not be read; no blob was written", source_failures.size()));
  }
  report.counts.globals = pass.globals.size();
  report.counts.classes = pass.classes.size();

  Clock::time_point started = Clock::now();
  blob::PrecomputedStubs bundle = finish_stub_bundle(std::move(pass));
  report.phases.push_back({"finish", Clock::now() - started});

  fs::create_directories(out, ec);
  if (ec) return platform::fail("cannot create " + shown(out) + ": " + ec.message());
  const StagingFolder staging{out / fmt::format(".stub_pack-{}", ::getpid())};
  fs::remove_all(staging.path, ec);

  blob::StubBlobStage stage;
  stage.roots = {vendor, overrides, generated};
  for (const fs::path& folder : {vendor, overrides, generated, out}) {
    if (!folder.empty()) stage.generation_folders.push_back(folder);
  }
  stage.stubs_dir = staging.path;
  platform::Result<blob::StubBlobsWritten> written = blob::write_stub_blobs(bundle, stage);
  if (!written.ok()) return written.failure();
  // Dropped before the check below, so the pack never holds the built store and the loaded one at once.
  bundle = blob::PrecomputedStubs{};
  for (const blob::TimedSpan& span : written.value().spans) report.phases.push_back({std::string(span.label), span.time});

  started = Clock::now();
  blob::StubsResult<blob::PrecomputedStubs> loaded = blob::load_precomputed_stubs_from(staging.path);
  if (!loaded.ok()) return platform::fail("the written blobs do not load: " + loaded.error().text());
  report.phases.push_back({"load", Clock::now() - started});
  const engine::analysis::model::PreResolvedGlobals& store = loaded.value().globals;
  report.counts.symbols = store.symbols.len();
  report.counts.functions = store.functions.len();
  report.counts.tables = store.tables.len();
  report.counts.files = written.value().embedded_files;

  // The files blob first: a loader never reads it without the main blob beside it.
  report.files_blob = out / blob::STUB_FILES_BLOB_FILE_NAME;
  report.main_blob = out / blob::STUB_BLOB_FILE_NAME;
  for (const auto& [from, to] : {std::pair{written.value().files_blob, report.files_blob},
                                 std::pair{written.value().main_blob, report.main_blob}}) {
    fs::rename(from, to, ec);
    if (ec) return platform::fail("cannot move " + shown(from) + " to " + shown(to) + ": " + ec.message());
  }
  report.files_blob_bytes = written.value().files_blob_bytes;
  report.main_blob_bytes = written.value().main_blob_bytes;
  return report;
}

}  // namespace orvane::stub_gen
