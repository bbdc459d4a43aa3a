// The test-query command: every editor query at one location, as plain text.
#include "cli/test_query.hpp"

#include <cstdio>
#include <set>
#include <system_error>

#include "cli/file_uri_writer.hpp"
#include "cli/test_query/loaded_plugins.hpp"
#include "cli/test_query/location.hpp"
#include "cli/test_query/report.hpp"
#include "cli/dispatch.hpp"
#include "cli/workspace_setup.hpp"
#include "core/line_index.hpp"
#include "engine/analysis/queries/completion/completion_entry.hpp"
#include "engine/analysis/queries/definition.hpp"
#include "engine/analysis/queries/highlights.hpp"
#include "engine/analysis/queries/hover.hpp"
#include "engine/analysis/queries/signature_help.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/config/path_key.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "platform/guard.hpp"
#include "server/plugins/sandbox/log_text.hpp"
#include "platform/log.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::cli {

namespace fs = std::filesystem;
namespace queries = engine::analysis::queries;

namespace {

// Answers one FILE:LINE:COL query by parsing and analysing the named file once and collecting all
// sections in one string. run_test_query turns the argument into a file, a byte offset and a
// configuration, builds the store, and bundles them as TestQueryInputs for test_query_report. That
// function runs under the guard, and its text reaches standard output only after the guard reports
// success. Syntax errors, built-in diagnostics and plug-in reports are filtered by the same parsed
// directives, and the plug-ins load before the diagnostics run.
constexpr std::string_view kTestQueryTarget = "orvane_ls::cli::test_query";

// The folder whose configuration the file gets: a bare name's is the current directory.
std::optional<fs::path> test_query_config_folder(const fs::path& file) {
  // An empty path or a bare root has no folder to take settings from, so the caller loads no
  // configuration for it.
  if (!file.has_relative_path()) return std::nullopt;
  const fs::path parent = file.parent_path();
  if (!parent.empty()) return absolute_or_given(parent);
  std::error_code error;
  fs::path here = fs::current_path(error);
  // An unreadable current directory gives an empty path, not none, so the caller still loads
  // configuration, from the empty path.
  return error ? fs::path() : here;
}

// Apart from the offset these are references into run_test_query's locals, so the struct must not
// outlive that call.
struct TestQueryInputs {
  const QueryLocation& location;
  std::uint32_t offset;
  const std::string& text;
  const fs::path& path;
  const engine::config::ConfigSet& config;
  const engine::analysis::StoreRef& store;
};

// Steps from the parse to the references, into `out`; a stop inside leaves `out` unwritten.
std::string test_query_report(const TestQueryInputs& in, QueryPlugins& plugins, const FileAnalyser& analyser) {
  const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(in.text));
  const std::vector<engine::annotations::DiagnosticDirective> directives =
      engine::annotations::parse_diagnostic_directives(*tree, 0);
  // The analyser gets its own share of the tree, because the queries below go on reading `tree`.
  // The analysis is not const, since plugin_codes is filled in later.
  engine::analysis::FileAnalysis analysis = analyser(tree, in.store, in.config, in.path);

  std::string out = in.location.file + ":" + std::to_string(in.location.line) + ":" +
                    std::to_string(in.location.col) + " (offset " + std::to_string(in.offset) + ")\n";
  const core::LineIndex lines(in.text);
  write_hover_section(out, queries::hover_at(analysis, *tree, in.offset));
  write_definition_section(out, queries::definition_at(analysis, *tree, in.offset), lines);
  write_signature_section(out, queries::signature_help_at(analysis, *tree, in.offset));
  write_completion_section(out, queries::complete_at(analysis, *tree, in.offset, in.text, true, true));

  // Syntax errors ignore the disabled codes; only directives silence them.
  for (const syntax::SyntaxError& error : tree->errors()) {
    if (error.not_analyzed) continue;
    const core::LineCol at = query_line_col(lines, error.start);
    if (engine::annotations::is_diagnostic_suppressed("syntax", at.line - 1, directives)) continue;
    write_diagnostic_line(out, at.line, error.message);
  }

  const std::set<std::string> disabled = in.config.disabled_codes_for(in.path);
  // Gives the 1-based line to print, or none when the code is disabled for this file or a
  // directive covers that line. Built-in and plug-in reports both pass through it.
  const auto kept = [&](std::string_view code, std::uint64_t start) -> std::optional<std::uint32_t> {
    if (disabled.count(std::string(code)) != 0) return std::nullopt;
    const core::LineCol at = query_line_col(lines, start);
    if (engine::annotations::is_diagnostic_suppressed(code, at.line - 1, directives)) return std::nullopt;
    return at.line;
  };

  const std::vector<fs::path> plugin_paths = in.config.all_plugin_paths();
  const bool with_plugins = !plugin_paths.empty();
  // Directives may name the loaded plug-ins' codes.
  if (with_plugins) analysis.plugin_codes = plugins.load(plugin_paths, in.config);

  for (const engine::diagnostic_codes::Diagnostic& d : engine::diagnostics::run_diagnostics(analysis, *tree)) {
    if (const auto line = kept(d.code, d.start)) write_diagnostic_line(out, *line, d.code);
  }
  if (with_plugins) {
    const std::string file_name = in.path.has_filename() ? engine::config::path_text_lossy(in.path.filename()) : "";
    // Loading covers all plug-in paths of the configuration, while the run is limited to those
    // that plugins_for gives this file.
    for (const QueryPluginReport& report :
         plugins.run(analysis, in.text, in.path, file_name, in.config.plugins_for(in.path))) {
      if (const auto line = kept(report.code, report.start)) {
        // The filter above compares the code as the plug-in gave it; only the printed form is
        // escaped, so a control byte in it can't disturb the line layout.
        write_diagnostic_line(out, *line, server::plugins::escape_control_bytes_in_line(report.code));
      }
    }
  }

  write_references_section(out, queries::occurrences_at(analysis, *tree, in.offset, true), lines);
  return out;
}

}  // namespace

platform::Result<void> run_test_query(const std::string& location, bool with_stubs,
                                      const std::optional<fs::path>& scan_dir, QueryPlugins& plugins,
                                      const FileAnalyser& analyser) {
  const std::optional<QueryLocation> parsed = parse_query_location(location);
  if (!parsed) return platform::fail(std::string(kMalformedLocation));
  const fs::path file(parsed->file);
  syntax::SourceText read = syntax::read_source_file(file);
  if (!read.ok()) return platform::fail(parsed->file + ": " + read.error().describe());
  const std::string text = std::move(read).value();
  // Computed on the same text that is parsed later, so the offset and the tree agree.
  const std::uint32_t offset = query_offset(text, *parsed);

  engine::config::ConfigSet config;
  if (const std::optional<fs::path> folder = test_query_config_folder(file)) {
    config.load(*folder);
    config.add_addon_folder(*folder);
  }
  // Configuration lookups and the analysis use this path, while the file was opened, and is named
  // in the read error, as the user wrote it.
  const fs::path path = absolute_or_given(file);
  std::vector<fs::path> roots;
  if (scan_dir) roots.push_back(*scan_dir);
  // Read before the scan adds the scanned folders' roots.
  const bool implicit_prefix = config.implicit_protected_prefix_for(path);
  // The scan may add to `config`, so the inputs are bundled only afterwards. `workspace` must stay
  // alive through the report, which refers to its store.
  const CliWorkspace workspace = build_workspace(roots, config, with_stubs, implicit_prefix, true);

  const TestQueryInputs inputs{*parsed, offset, text, path, config, workspace.store};
  // A failure inside the guarded call comes back as a result, and the partly built text is dropped
  // with it.
  auto report = platform::run_guarded("test-query " + path.string(),
                                      [&] { return test_query_report(inputs, plugins, analyser); });
  if (!report.ok()) {
    platform::log_error(kTestQueryTarget, "PANIC: {}", engine::config::path_text_lossy(path));
    return platform::fail(report.failure().message);
  }
  // Written by length, so a zero byte within the report doesn't cut the output short.
  std::fwrite(report.value().data(), 1, report.value().size(), stdout);
  std::fflush(stdout);
  return {};
}

platform::Result<void> run_test_query(const std::string& location, bool with_stubs,
                                      const std::optional<fs::path>& scan_dir) {
  const std::unique_ptr<QueryPlugins> plugins = make_loaded_query_plugins(installed_file_uri_writer());
  return run_test_query(location, with_stubs, scan_dir, *plugins, analyze_file);
}

}  // namespace orvane::cli
