// The check command's per-file work over text held in memory.
#include "crash_hunt/hunt_one.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/workspace_setup.hpp"
#include "engine/analysis/result_stats.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/config/config_set.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "engine/diagnostics/function_references.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "platform/guard.hpp"
#include "platform/invariant.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::test::crash_hunt {

namespace {

namespace diag = engine::diagnostics;

const std::filesystem::path& file_path() {
  static const std::filesystem::path path = "/hunt/hunt.lua";
  return path;
}

// The report context of one file, as the check command keeps it.
struct FileReport {
  const std::set<std::string>& disabled;
  const std::map<std::string, std::uint32_t>& overrides;
  const server::lsp::LineTable& lines;
  const std::vector<engine::annotations::DiagnosticDirective>& directives;
  HuntReport& out;

  void report(std::string_view code, std::uint32_t severity, std::uint64_t start, std::string_view message) {
    if (disabled.count(std::string(code)) != 0) return;
    if (const auto it = overrides.find(std::string(code)); it != overrides.end()) severity = it->second;
    const server::lsp::LineCol at = lines.line_col(static_cast<std::uint32_t>(start));
    if (server::lsp::is_diagnostic_suppressed(code, at.line, directives)) return;
    const char* word = "warning";
    if (severity == diag::SEVERITY_HINT) {
      ++out.hints;
      word = "hint";
    } else if (severity == diag::SEVERITY_ERROR) {
      ++out.errors;
      word = "error";
    } else {
      ++out.warnings;
    }
    out.lines += "hunt.lua:" + std::to_string(at.line + 1) + ":" + std::to_string(at.col + 1) + ": " + word + "[" +
                 std::string(code) + "] " + std::string(message) + "\n";
  }
};

HuntReport run_file(std::string text) {
  // The check command skips scripts.
  if (text.size() >= 2 && text.compare(0, 2, "#!") == 0) return {};

  static const engine::analysis::StoreRef store =
      std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
  static const engine::config::ConfigSet config;
  const std::set<std::string> disabled = config.disabled_codes_for(file_path());
  const std::map<std::string, std::uint32_t> overrides = config.severity_overrides_for(file_path());

  HuntReport out;
  const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  const auto directives = engine::annotations::parse_diagnostic_directives(*tree);
  const server::lsp::LineTable lines(text);
  const std::set<std::string> nothing_disabled;
  const std::map<std::string, std::uint32_t> no_overrides;
  FileReport syntax_report{nothing_disabled, no_overrides, lines, directives, out};
  for (const syntax::SyntaxError& e : tree->errors()) {
    if (e.start > e.end || e.end > text.size()) {
      platform::invariant_stop("syntax error range " + std::to_string(e.start) + ".." + std::to_string(e.end) +
                               " outside a text of " + std::to_string(text.size()) + " bytes");
    }
    if (!e.not_analyzed) syntax_report.report(diag::SYNTAX_ERROR_CODE, diag::SEVERITY_ERROR, e.start, e.message);
  }

  const engine::analysis::FileAnalysis analysis = cli::analyze_file(tree, store, config, file_path());
  const engine::analysis::FileStats stats = engine::analysis::count_functions_with_docs(analysis);
  if (stats.annotated_functions > stats.functions || stats.symbols_resolved > stats.symbols_counted) {
    platform::invariant_stop("file counts out of order");
  }
  const std::vector<diag::Diagnostic> diagnostics = diag::run_diagnostics(analysis, *tree);
  FileReport file_report{disabled, overrides, lines, directives, out};
  for (const diag::Diagnostic& d : diagnostics) {
    // The runner's ranges lie in the text; a start past its end would have no position.
    if (d.start > d.end || d.end > text.size()) {
      platform::invariant_stop(std::string(d.code) + " range " + std::to_string(d.start) + ".." +
                               std::to_string(d.end) + " outside a text of " + std::to_string(text.size()) +
                               " bytes");
    }
    file_report.report(d.code, d.severity, d.start, d.message);
  }
  // The file's part of the unused-function check, with no definitions known for it.
  (void)diag::collect_function_references(analysis, diag::FunctionDefinitions{});
  return out;
}

}  // namespace

platform::Result<HuntReport> hunt_one(std::string_view bytes) {
  return platform::run_guarded("crash hunt input", [&]() -> HuntReport {
    syntax::SourceText text = syntax::decode_source_strict(std::string(bytes));
    // A file that cannot be decoded is skipped by the command; nothing runs.
    if (!text.ok()) return {};
    return run_file(std::move(text).value());
  });
}

}  // namespace orvane::test::crash_hunt
