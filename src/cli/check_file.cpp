// One file of `check`: read, parse, syntax lines, then the guarded analysis, rules and references.
#include "cli/check_file.hpp"

#include <algorithm>
#include <utility>

#include "cli/check_report.hpp"
#include "cli/workspace_setup.hpp"
#include "core/line_index.hpp"
#include "engine/analysis/result_stats.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli {

std::uint64_t count_lines(std::string_view text) {
  const auto newlines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  return newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

CheckOutcome check_file(const std::filesystem::path& path, const std::filesystem::path& folder,
                        const engine::analysis::StoreRef& store,
                        const core::PathMap<engine::diagnostics::FunctionDefinitions>& definitions,
                        const engine::config::ConfigSet& config, bool show_hints, const FileAnalyser& analyser) {
  CheckOutcome outcome;
  syntax::SourceText read = syntax::read_source_file(path);
  if (!read.ok()) return outcome;
  const std::string text = std::move(read).value();
  if (workspace::starts_with_shebang(text)) return outcome;
  if (config.matches_library_patterns(path)) {
    outcome.stats.library_skipped = 1;
    return outcome;
  }
  outcome.stats.files = 1;
  outcome.stats.lines = count_lines(text);

  const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  const std::vector<engine::annotations::DiagnosticDirective> directives =
      engine::annotations::parse_diagnostic_directives(*tree);
  const core::LineIndex line_map(text);
  const std::string shown = check_display_path(folder, path);

  for (const syntax::SyntaxError& error : tree->errors()) {
    if (error.not_analyzed) continue;
    const core::LineCol at = line_map.line_col(std::min<std::uint32_t>(error.start, line_map.text_length()));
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
  auto guarded = platform::run_guarded("check " + shown, [&] {
    Kept kept;
    const engine::analysis::FileAnalysis analysis = analyser(tree, store, config, path);
    const engine::analysis::FileStats counts = engine::analysis::count_functions_with_docs(analysis);
    kept.stats.functions = counts.functions;
    kept.stats.annotated_functions = counts.annotated_functions;
    kept.stats.classes = counts.classes;
    kept.stats.symbols = counts.symbols_counted;
    kept.stats.resolved_symbols = counts.symbols_resolved;

    const std::vector<engine::diagnostic_codes::Diagnostic> diagnostics =
        engine::diagnostics::run_diagnostics(analysis, *tree);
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

    static const engine::diagnostics::FunctionDefinitions no_definitions;
    const auto entry = definitions.find(path.generic_string());
    kept.references = engine::diagnostics::collect_function_references(
        analysis, entry == definitions.end() ? no_definitions : entry->second);
    return kept;
  });
  if (!guarded.ok()) {
    platform::log_error("orvane_ls::cli::check", "PANIC analyzing: {}", shown);
    ++outcome.stats.errors;
    return outcome;
  }
  Kept& kept = guarded.value();
  outcome.lines.insert(outcome.lines.end(), std::make_move_iterator(kept.lines.begin()),
                       std::make_move_iterator(kept.lines.end()));
  outcome.stats += kept.stats;
  outcome.function_refs = FileFunctionReferences{path, std::move(kept.references)};
  return outcome;
}

CheckOutcome check_file(const std::filesystem::path& path, const std::filesystem::path& folder,
                        const engine::analysis::StoreRef& store,
                        const core::PathMap<engine::diagnostics::FunctionDefinitions>& definitions,
                        const engine::config::ConfigSet& config, bool show_hints) {
  return check_file(path, folder, store, definitions, config, show_hints, analyze_file);
}

}  // namespace orvane::cli
