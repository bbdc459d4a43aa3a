// One input through the check command's own per-file work (`check_file`), from a file.
#include "crash_hunt/hunt_one.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "cli/check_file.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/analysis/result_stats.hpp"
#include "engine/config/config_set.hpp"
#include "platform/invariant.hpp"

namespace orvane::test::crash_hunt {

namespace {

namespace fs = std::filesystem;

// A folder of this process for the input file, removed at exit.
const fs::path& hunt_folder() {
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("orvane_crash_hunt_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(made, ec);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(hunt_folder(), ignored);
    });
    return made;
  }();
  return folder;
}

// The command's analysis, plus checks of what the report cannot show: syntax error ranges
// inside the text and counts in order.
engine::analysis::FileAnalysis checked_analysis(std::shared_ptr<const syntax::SyntaxTree> tree,
                                                engine::analysis::StoreRef store,
                                                const engine::config::ConfigSet& config, const fs::path& path) {
  const std::size_t length = tree->source().size();
  for (const syntax::SyntaxError& e : tree->errors()) {
    if (e.start > e.end || e.end > length) {
      platform::invariant_stop("syntax error range " + std::to_string(e.start) + ".." + std::to_string(e.end) +
                               " outside a text of " + std::to_string(length) + " bytes");
    }
  }
  engine::analysis::FileAnalysis analysis = cli::analyze_file(std::move(tree), std::move(store), config, path);
  const engine::analysis::FileStats stats = engine::analysis::count_functions_with_docs(analysis);
  if (stats.annotated_functions > stats.functions || stats.symbols_resolved > stats.symbols_counted) {
    platform::invariant_stop("file counts out of order");
  }
  return analysis;
}

}  // namespace

platform::Result<HuntReport> hunt_one(std::string_view bytes) {
  const fs::path path = hunt_folder() / "hunt.lua";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return platform::Failure{"cannot write the input file " + path.string()};
  }
  static const engine::analysis::StoreRef store =
      std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
  static const engine::config::ConfigSet config;
  const cli::CheckOutcome outcome =
      cli::check_file(path, hunt_folder(), store, {}, config, /*show_hints=*/true, checked_analysis);
  // An analysed file without references is one whose guarded part failed (logged as a PANIC).
  if (outcome.stats.files == 1 && !outcome.function_refs) {
    return platform::Failure{"the file's analysis failed inside the check (see the PANIC record above)"};
  }
  HuntReport report;
  for (const std::string& line : outcome.lines) report.lines += line + "\n";
  report.errors = outcome.stats.errors;
  report.warnings = outcome.stats.warnings;
  report.hints = outcome.stats.hints;
  return report;
}

}  // namespace orvane::test::crash_hunt
