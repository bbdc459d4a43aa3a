// One file of `check`: read, parse, syntax lines, then the guarded analysis, rules and references.
#include "cli/check_file.hpp"

#include <algorithm>
#include <utility>

#include "cli/check_report.hpp"
#include "cli/workspace_setup.hpp"
#include "core/line_index.hpp"
#include "engine/analysis/result_stats.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/config/path_key.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "server/plugins/load_plugins.hpp"
#include "server/plugins/run_loaded_plugins.hpp"
#include "server/plugins/sandbox/log_text.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli {

std::uint64_t count_lines(std::string_view text) {
  const auto newlines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  // Testing for an empty text first keeps back() from being called on an empty view, which is
  // undefined. "a\nb" has one newline and an unended last line, so it gives 2; "a\n" gives 1.
  return newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

namespace {

// The plug-ins' records among the file's problems. A start past the end of the text is shown
// at the text's end rather than dropped; a plug-in's text is kept to one line.
void report_plugin_diagnostics(ReportContext& context, const CheckPlugins& plugins,
                               const std::vector<server::plugins::LoadedPlugin>& loaded,
                               const engine::analysis::FileAnalysis& analysis, const std::filesystem::path& path,
                               const core::LineIndex& line_map) {
  // With no URI writer, or one that yields nothing for this path, the plug-ins still run and
  // receive an empty URI.
  const std::string uri = plugins.file_uri ? plugins.file_uri(path.string()).value_or("") : "";
  const std::string file_name = syntax::repair_utf8(std::string(engine::config::path_final_component(path.native())));
  const auto records = server::plugins::run_loaded_plugins(loaded, analysis, uri, file_name, plugins.config->plugins_for(path),
                                                          plugins.file_uri);
  for (const auto& record : records) {
    // report_diagnostic drops a start beyond the text length but accepts one equal to it, so the
    // clamp is what keeps the record: in a 10-byte text, start 25 becomes 10 and is printed.
    const std::uint64_t start = std::min<std::uint64_t>(record.start, line_map.text_length());
    // The escaped code is also the one compared with the disabled codes, severity overrides and
    // directives, not just the one printed.
    report_diagnostic(context, server::plugins::escape_control_bytes_in_line(record.code), record.severity, start,
                      server::plugins::escape_control_bytes_in_line(record.message));
  }
}

}  // namespace

// Results reach the outcome in two stages: file counts and syntax problems go in directly, while
// analysis and rule results gather in a local Kept that is merged at the end. The shared inputs
// are const references and what is built here is local, so workers can run this side by side, each
// with its own plug-in list.
CheckOutcome check_file(const std::filesystem::path& path, const std::filesystem::path& folder,
                        const engine::analysis::StoreRef& store,
                        const core::PathMap<engine::diagnostics::FunctionDefinitions>& definitions,
                        const engine::config::ConfigSet& config, bool show_hints, const FileAnalyser& analyser,
                        const CheckPlugins* plugins) {
  CheckOutcome outcome;
  syntax::SourceText read = syntax::read_source_file(path);
  // Nothing is counted here, not even the file. The caller learns of unreadable files from the
  // workspace scan instead.
  if (!read.ok()) return outcome;
  const std::string text = std::move(read).value();
  if (workspace::starts_with_shebang(text)) return outcome;
  // This comes after the read and the "#!" test, so a library file that starts with "#!" is not
  // counted as skipped either.
  if (config.matches_library_patterns(path)) {
    outcome.stats.library_skipped = 1;
    return outcome;
  }
  // Counted before the analysis, so a file whose analysis fails still adds to the files and lines
  // of the summary.
  outcome.stats.files = 1;
  outcome.stats.lines = count_lines(text);

  const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  const std::vector<engine::annotations::DiagnosticDirective> directives =
      engine::annotations::parse_diagnostic_directives(*tree);
  const core::LineIndex line_map(text);
  const std::string shown = check_display_path(folder, path);

  for (const syntax::SyntaxError& error : tree->errors()) {
    if (error.not_analyzed) continue;
    // A syntax error may start past the last byte, so its start is limited to the text length
    // before the lookup.
    const core::LineCol at = line_map.line_col(std::min<std::uint32_t>(error.start, line_map.text_length()));
    // Syntax errors bypass report_diagnostic: directives can silence them, but the file's disabled
    // codes and severity overrides have no effect on them.
    if (engine::annotations::is_diagnostic_suppressed("syntax", at.line, directives)) continue;
    outcome.lines.push_back(problem_line(shown, at, "error", "syntax", error.message));
    ++outcome.stats.errors;
  }

  // What the guarded part makes joins the outcome only when the part completes.
  struct Kept {
    std::vector<std::string> lines;
    CheckStats stats;
    engine::diagnostics::FunctionReferences references;
  };
  // If a rule fails after three warnings were recorded, those three lines and counts vanish with
  // Kept, and the file ends up with its syntax lines plus one error.
  auto guarded = platform::run_guarded("check " + shown, [&] {
    Kept kept;
    engine::analysis::FileAnalysis analysis = analyser(tree, store, config, path);
    // This points into the calling thread's own slot, which thread_plugins fills on the thread's
    // first file of the run. It must not be handed to another thread or kept after the run.
    const std::vector<server::plugins::LoadedPlugin>* loaded = plugins ? &thread_plugins(*plugins) : nullptr;
    if (loaded != nullptr) {
      // The codes must be in place before run_diagnostics receives the analysis. They are
      // replaced, not added to, so they match the plug-ins loaded on this thread.
      analysis.plugin_codes.clear();
      for (const std::string_view code : server::plugins::plugin_codes(*loaded)) analysis.plugin_codes.emplace_back(code);
    }
    const engine::analysis::FileStats counts = engine::analysis::count_functions_with_docs(analysis);
    kept.stats.functions = counts.functions;
    kept.stats.annotated_functions = counts.annotated_functions;
    kept.stats.classes = counts.classes;
    kept.stats.symbols = counts.symbols_counted;
    kept.stats.resolved_symbols = counts.symbols_resolved;

    const std::vector<engine::diagnostic_codes::Diagnostic> diagnostics =
        engine::diagnostics::run_diagnostics(analysis, *tree);
    // The context refers to kept.stats and kept.lines, so each report below writes straight into
    // Kept; it must not outlive them. The initialisers follow the field order of ReportContext.
    ReportContext context{config.disabled_codes_for(path),
                          config.severity_overrides_for(path),
                          line_map,
                          directives,
                          kept.stats,
                          show_hints,
                          kept.lines,
                          shown};
    for (const engine::diagnostic_codes::Diagnostic& d : diagnostics) {
      report_diagnostic(context, d.code, d.severity, d.start, d.message);
    }
    // Plug-in records use the same context after the built-in rules, so the same filters and
    // counters apply and their lines follow the rules' lines.
    if (loaded != nullptr) report_plugin_diagnostics(context, *plugins, *loaded, analysis, path, line_map);

    // A named empty object lets both arms of the conditional below be references, so a found entry
    // is not copied. Initialisation of a local static is thread-safe, and workers only read it.
    static const engine::diagnostics::FunctionDefinitions no_definitions;
    const auto entry = definitions.find(path.generic_string());
    kept.references = engine::diagnostics::collect_function_references(
        analysis, entry == definitions.end() ? no_definitions : entry->second);
    return kept;
  });
  if (!guarded.ok()) {
    platform::log_error("orvane_ls::cli::check", "PANIC analyzing: {}", shown);
    // No output line is added, but the error makes the exit status 1. function_refs stays absent,
    // so the caller merges no references for this file.
    ++outcome.stats.errors;
    return outcome;
  }
  Kept& kept = guarded.value();
  // Appending keeps syntax errors ahead of all rule results, whatever their positions in the file.
  outcome.lines.insert(outcome.lines.end(), std::make_move_iterator(kept.lines.begin()),
                       std::make_move_iterator(kept.lines.end()));
  // kept.stats leaves files and lines at zero, so adding it does not count the file twice.
  outcome.stats += kept.stats;
  outcome.function_refs = FileFunctionReferences{path, std::move(kept.references)};
  return outcome;
}

CheckOutcome check_file(const std::filesystem::path& path, const std::filesystem::path& folder,
                        const engine::analysis::StoreRef& store,
                        const core::PathMap<engine::diagnostics::FunctionDefinitions>& definitions,
                        const engine::config::ConfigSet& config, bool show_hints, const CheckPlugins* plugins) {
  return check_file(path, folder, store, definitions, config, show_hints, analyze_file, plugins);
}

}  // namespace orvane::cli
