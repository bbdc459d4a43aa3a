// The check command's unused-function report over the whole workspace.
#include "cli/check_unused_functions.hpp"

#include <memory>

#include "cli/check_report.hpp"
#include "core/line_index.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostics/unused_workspace_functions.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::cli {

// Reports global functions of the workspace that nothing in the given reference index uses, and
// returns the output lines. The engine first picks the candidates from the scanned globals, asking
// a callback which paths to leave out, and then groups them as diagnostics by file. Each file is
// read and parsed again here, because its directives and line positions are needed to decide and
// place each report. The diagnostics then go through `report_diagnostic`, which shares one
// `ReportContext` per file, while `lines` and `totals` run on across all files.
std::vector<std::string> unused_function_lines(const CliWorkspace& workspace,
                                               const engine::diagnostics::WorkspaceReferenceIndex& references,
                                               const engine::config::ConfigSet& config,
                                               const LibraryOrIgnored& library_or_ignored,
                                               const std::filesystem::path& folder, bool show_hints,
                                               CheckStats& totals) {
  std::vector<std::string> lines;
  // The store is dereferenced below, so a workspace without one ends here with no lines and
  // `totals` untouched.
  if (!workspace.store) return lines;
  const engine::diagnostics::ReferenceExclusion excluded = [&](std::string_view path) {
    return library_or_ignored.is_library_or_ignored(std::filesystem::path(path));
  };
  const auto candidates =
      engine::diagnostics::find_unused_global_functions(workspace.scan.globals, *workspace.store, references, excluded);
  for (const auto& [file, diagnostics] : engine::diagnostics::push_unused_function_diagnostics(candidates)) {
    const std::filesystem::path path(file);
    // Looked up before the file is read, so a file with this code switched off costs no read or
    // parse. The set is moved into the context further down and must not be used after that.
    std::set<std::string> disabled = config.disabled_codes_for(path);
    if (disabled.contains("unused-function")) continue;
    syntax::SourceText read = syntax::read_source_file(path);
    // Skips just this file; the remaining files are still reported.
    if (!read.ok()) continue;
    const std::string text = std::move(read).value();
    const syntax::SyntaxTree tree = syntax::parser::parse(text);
    const std::vector<engine::annotations::DiagnosticDirective> directives =
        engine::annotations::parse_diagnostic_directives(tree);
    const core::LineIndex line_map(text);
    ReportContext context{std::move(disabled),
                          config.severity_overrides_for(path),
                          line_map,
                          directives,
                          totals,
                          show_hints,
                          lines,
                          check_display_path(folder, path)};
    for (const engine::diagnostic_codes::Diagnostic& d : diagnostics) {
      report_diagnostic(context, d.code, d.severity, d.start, d.message);
    }
  }
  return lines;
}

}  // namespace orvane::cli
