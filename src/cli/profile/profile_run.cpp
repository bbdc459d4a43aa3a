// The per-file part of the profile command: each file parsed and analysed under its own
// clocks, the analysis under the failure guard, and the progress line on standard error.
#include "cli/profile/profile_run.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "cli/check_report.hpp"
#include "cli/profile/profile_report.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/config/global_name_set.hpp"
#include "engine/config/path_key.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli {

namespace fs = std::filesystem;
namespace analysis = engine::analysis;

// Binds each step to the engine. `profile_files` and the edit simulation both call through these
// members, so every member they use must be set, as calling an empty std::function throws.
ProfileSteps production_profile_steps() {
  ProfileSteps steps;
  // Tree and store arrive as shared handles by value and are moved on, so the caller keeps its own
  // handle to the tree for the diagnostics.
  steps.build_ir = [](std::shared_ptr<const syntax::SyntaxTree> tree, analysis::StoreRef store, const fs::path& path) {
    return analysis::pipeline::built_context(std::move(tree), std::move(store), profile_file_options(path));
  };
  steps.resolve_types = [](analysis::AnalysisContext& ctx) { analysis::resolve::resolve_types(ctx); };
  steps.into_result = [](analysis::AnalysisContext&& ctx) { return analysis::into_result(std::move(ctx)); };
  steps.run_diagnostics = [](const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree) {
    return engine::diagnostics::run_diagnostics(file, tree);
  };
  return steps;
}

analysis::ir::AnalysisOptions profile_file_options(const fs::path& path) {
  // The defaults are those of a file under no configuration root.
  analysis::ir::AnalysisOptions options;
  // Both sets are empty but not null: no global name is configured for the file.
  options.read_globals = std::make_shared<const engine::config::GlobalNameSet>();
  options.write_globals = std::make_shared<const engine::config::GlobalNameSet>();
  options.file_path = analysis::ir::FilePath{engine::config::path_text_lossy(path), 0};
  return options;
}

// Sorting before the analysis makes the progress order repeatable, and with it the order of files
// whose totals are equal.
void sort_profile_paths(std::vector<fs::path>& paths) {
  // path::compare goes component by component, and each component's bytes compare unsigned,
  // which for UTF-8 is code-point order: "a/b.lua" comes before "a-b.lua".
  std::stable_sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) { return a.compare(b) < 0; });
}

namespace {

// Filled inside the guard and handed out only when the analysis completes, so a file that stops
// halfway adds none of its step times to the totals.
struct ProfileStepTimes {
  std::uint64_t diagnostics_count = 0;
  Nanos build_ir{0};
  Nanos resolve_types{0};
  Nanos into_result{0};
  Nanos diagnostics{0};
};

// The carriage return goes back to the start of the line, and the closing escape sequence erases
// what a longer previous path left behind. No newline follows, so the flush is what makes the text
// appear.
void write_profile_progress(std::FILE* out, std::size_t i, std::size_t n, const std::string& shown) {
  const std::string line = "\r  [" + std::to_string(i) + "/" + std::to_string(n) + "] " + shown + "\x1b[K";
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace

// Works through the paths one at a time. Each file that is read and not skipped adds exactly one
// timing, whether its analysis completes or not, so `timings` can be shorter than `paths`.
ProfiledFiles profile_files(const std::vector<fs::path>& paths, const fs::path& folder,
                            const analysis::StoreRef& store, const ProfileSteps& steps, std::FILE* progress) {
  ProfiledFiles out;
  const std::size_t n = paths.size();
  for (std::size_t i = 0; i < n; ++i) {
    const fs::path& path = paths[i];
    syntax::SourceText read = syntax::read_source_file(path);
    // Skipping comes before the progress line: with 5 paths and the third unreadable, the counter
    // goes from 2/5 to 4/5 and there are at most 4 timings.
    if (!read.ok()) continue;
    std::string text = std::move(read).value();
    if (workspace::starts_with_shebang(text)) continue;
    const std::string shown = check_display_path(folder, path);
    // Written before either clock starts, so slow terminal output does not inflate the file's own
    // durations.
    write_profile_progress(progress, i + 1, n, shown);

    const auto parse_clock = ProfileClock::now();
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    const Nanos parse = elapsed_since(parse_clock);

    const auto analysis_clock = ProfileClock::now();
    // The lambda returns its times by value, so a stop in any step leaves an error in `guarded` in
    // place of a partly filled record.
    auto guarded = platform::run_guarded("profile " + shown, [&] {
      ProfileStepTimes times;
      auto clock = ProfileClock::now();
      analysis::AnalysisContext ctx = steps.build_ir(tree, store, path);
      times.build_ir = elapsed_since(clock);
      clock = ProfileClock::now();
      steps.resolve_types(ctx);
      times.resolve_types = elapsed_since(clock);
      clock = ProfileClock::now();
      // The context is moved away here and must not be used afterwards; the diagnostics work on
      // the result and the tree.
      analysis::FileAnalysis result = steps.into_result(std::move(ctx));
      times.into_result = elapsed_since(clock);
      clock = ProfileClock::now();
      {
        // Released inside the span: dropping the list is part of the diagnostics' cost.
        const std::vector<engine::diagnostic_codes::Diagnostic> diagnostics = steps.run_diagnostics(result, *tree);
        // The count is taken while the list still exists, since the block's end releases it.
        times.diagnostics_count = diagnostics.size();
      }
      times.diagnostics = elapsed_since(clock);
      return times;
    });
    // Measured outside the guard, so a value exists for a stopped analysis too. It also covers the
    // guard's own cost and the release of the result, which the four step times leave out.
    const Nanos analysis_time = elapsed_since(analysis_clock);

    if (!guarded.ok()) {
      platform::log_error(PROFILE_LOG_TARGET, "PANIC: {}", shown);
    } else {
      const ProfileStepTimes& times = guarded.value();
      out.totals.diagnostics_count += times.diagnostics_count;
      out.totals.build_ir += times.build_ir;
      out.totals.resolve_types += times.resolve_types;
      out.totals.into_result += times.into_result;
      out.totals.diagnostics += times.diagnostics;
    }
    // Reached on both branches: a file whose analysis stopped still counts here and can appear
    // among the slowest.
    out.totals.parse += parse;
    out.totals.analysis += analysis_time;
    out.timings.push_back(FileTiming{path, parse, analysis_time});
  }
  // Ends the progress line so that later output starts on a line of its own; it is written even
  // when the path list is empty.
  std::fputc('\n', progress);
  std::fflush(progress);
  return out;
}

// The comparison has to stay strict, as std::stable_sort requires. Files of 5 + 1 ms and 2 + 4 ms
// tie at 6 ms and keep their order.
void sort_slowest_first(std::vector<FileTiming>& timings) {
  std::stable_sort(timings.begin(), timings.end(),
                   [](const FileTiming& a, const FileTiming& b) { return a.total() > b.total(); });
}

}  // namespace orvane::cli
