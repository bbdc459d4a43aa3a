// The per-file part of the profile command: the sorted discovery, every file parsed and
// analysed under its own clocks with a progress line, and the slowest-first order.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "cli/profile/profile_timings.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/diagnostic_codes/diagnostic.hpp"
#include "syntax/tree.hpp"

namespace orvane::cli {

// The analysis steps that each get a clock, handed in as `check_file` takes its analyser so
// that a test can make one stop.
struct ProfileSteps {
  // Prepares the file's options and runs the IR build.
  std::function<engine::analysis::AnalysisContext(std::shared_ptr<const syntax::SyntaxTree>,
                                                  engine::analysis::StoreRef, const std::filesystem::path&)>
      build_ir;
  std::function<void(engine::analysis::AnalysisContext&)> resolve_types;
  std::function<engine::analysis::FileAnalysis(engine::analysis::AnalysisContext&&)> into_result;
  std::function<std::vector<engine::diagnostic_codes::Diagnostic>(const engine::analysis::FileAnalysis&,
                                                                  const syntax::SyntaxTree&)>
      run_diagnostics;
};

// The engine's own steps.
ProfileSteps production_profile_steps();

// The options of a file under no configuration root, with the file's path: the profile
// command does not consult the configuration per file.
engine::analysis::ir::AnalysisOptions profile_file_options(const std::filesystem::path& path);

// Ascending, component by component, each component by its characters' code points; stable.
void sort_profile_paths(std::vector<std::filesystem::path>& paths);

struct ProfiledFiles {
  std::vector<FileTiming> timings;
  ProfileTotals totals;
};

// Reads, parses and analyses each file in order, writing "\r  [i/n] <path>\x1b[K" to `progress`
// per analysed file and one newline after the last. Unreadable and "#!" files are skipped
// silently (they still count in n); an analysis that stops logs "PANIC: " and the display path
// and keeps only its parse and analysis durations.
ProfiledFiles profile_files(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& folder,
                            const engine::analysis::StoreRef& store, const ProfileSteps& steps,
                            std::FILE* progress);

// Largest total first; equal totals keep analysis order.
void sort_slowest_first(std::vector<FileTiming>& timings);

}  // namespace orvane::cli
