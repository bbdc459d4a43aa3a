// The check command: every Lua file of a folder through the full pipeline, its problems on
// standard output, a summary on standard error, and a status scripts can test.
#include "cli/check.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/check_file.hpp"
#include "cli/check_plugins.hpp"
#include "cli/file_uri_writer.hpp"
#include "cli/check_report.hpp"
#include "cli/check_summary.hpp"
#include "cli/check_unused_functions.hpp"
#include "cli/library_or_ignored.hpp"
#include "cli/stdout_buffer.hpp"
#include "cli/workspace_setup.hpp"
#include "core/line_index.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/config/fallback_sentence.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"
#include "platform/log.hpp"
#include "platform/process.hpp"
#include "workspace/config_file_report.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli {

namespace {

constexpr std::string_view kTarget = "orvane_ls::cli::check";

// The configuration files' lines, in load order; counts their errors and warnings. The
// problems are the server's (one routine for both), each file's placed with one line table.
std::vector<std::string> configuration_lines(const engine::config::ConfigSet& config,
                                             const std::filesystem::path& directory,
                                             const std::vector<std::string>& plugin_codes, CheckStats& totals) {
  std::vector<std::string> lines;
  const std::filesystem::path roots[] = {directory};
  for (const engine::config::ConfigReport& report : config.reports()) {
    const workspace::ConfigFileReport file = workspace::config_file_report(report, plugin_codes);
    const core::LineIndex line_table(file.text);
    if (!file.load_error) {
      for (const workspace::ConfigIssue& problem : file.problems) {
        lines.push_back(
            report_config_problem(file.path, line_table, directory, "warning", problem.start, problem.message));
        ++totals.warnings;
      }
      continue;
    }
    ++totals.errors;
    const std::string message = "this config couldn't be loaded: " + file.load_error->message + ". " +
                                engine::config::config_fallback_sentence(report, roots).value_or("");
    lines.push_back(report_config_problem(file.path, line_table, directory, "error", file.load_error->start, message));
  }
  return lines;
}

// The files the cross-file resolution analysed on demand; none when it never ran.
std::uint64_t deferred_file_analyses(const engine::analysis::PreResolvedGlobals& store) {
  const auto state = store.deferred_state.get();
  return state ? state->file_analysis_count() : 0;
}

// Why `directory` cannot be checked, in the words the other commands use for a path.
std::optional<std::string> folder_refusal(const std::filesystem::path& directory) {
  if (directory.empty()) return "no folder to check: the path is empty";
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) {
    const int error = errno;
    return directory.string() + ": " + std::error_code(error, std::generic_category()).message() + " (os error " +
           std::to_string(error) + ")";
  }
  if (!S_ISDIR(info.st_mode)) return directory.string() + ": it is not a folder";
  return std::nullopt;
}

}  // namespace

platform::Result<void> run_check(const std::filesystem::path& directory, SeverityFilter severity) {
  if (auto refused = folder_refusal(directory)) return platform::fail(std::move(*refused));
  const bool show_hints = severity == SeverityFilter::Hint;

  engine::config::ConfigSet config;
  const CliWorkspace workspace = build_workspace({directory}, config, /*with_stubs=*/true,
                                                 /*implicit_protected_prefix=*/false, /*attach_config=*/true);

  std::vector<std::filesystem::path> files;
  discover_lua_files(directory, files, config, /*keep_library=*/true);
  // path::compare goes component by component, so "a/b.lua" sorts before "a-b/c.lua".
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.compare(b) < 0; });

  const auto started = std::chrono::steady_clock::now();
  const std::optional<CheckPlugins> plugins = prepare_check_plugins(config, installed_file_uri_writer());
  const std::vector<std::string> plugin_codes = plugins ? plugins->codes : std::vector<std::string>{};
  const auto definitions = engine::diagnostics::collect_function_definitions(workspace.scan.globals);

  // Each file lands in its own slot, so an outcome never depends on which thread made it.
  std::vector<CheckOutcome> outcomes(files.size());
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  workspace::map_files(order, [&](std::size_t i) -> std::optional<bool> {
    outcomes[i] = check_file(files[i], directory, workspace.store, definitions, config, show_hints,
                             plugins ? &*plugins : nullptr);
    return true;
  });
  // No interpreter outlives its command; a thread skipped here drops its list on its next run.
  if (plugins) drop_thread_plugins_everywhere();

  CheckStats totals;
  engine::diagnostics::WorkspaceReferenceIndex references;
  {
    LockedOutputBuffer out(stdout);
    for (const std::string& line : configuration_lines(config, directory, plugin_codes, totals)) {
      out.write(line);
      out.write("\n");
    }
    for (CheckOutcome& outcome : outcomes) {
      for (const std::string& line : outcome.lines) {
        out.write(line);
        out.write("\n");
      }
      totals += outcome.stats;
      if (outcome.function_refs) {
        engine::diagnostics::update_file_references(references, outcome.function_refs->path.generic_string(),
                                                    std::move(outcome.function_refs->references));
      }
    }
    // Only the whole workspace tells whether a function is used anywhere.
    const LibraryOrIgnored library_or_ignored(config);
    for (const std::string& line :
         unused_function_lines(workspace, references, config, library_or_ignored, directory, show_hints, totals)) {
      out.write(line);
      out.write("\n");
    }
    out.release();
  }

  const auto elapsed = std::chrono::steady_clock::now() - started;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  platform::log_debug(kTarget, "deferred harvests: {} file analyses", deferred_file_analyses(*workspace.store));

  const std::uint64_t unreadable = workspace.scan.unreadable.size();
  const std::uint64_t unlisted = workspace.scan.passed_over.folders.size();
  const std::string summary = check_summary(totals, seconds, show_hints, unreadable, unlisted);
  std::fwrite(summary.data(), 1, summary.size(), stderr);
  if (check_status(totals, show_hints, unreadable, unlisted) != 0) platform::end_process(1);
  return {};
}

}  // namespace orvane::cli
