// The evaluate command: reads one file, prints its syntax tree, its syntax report, its IR with the
// analysis time, its semantic diagnostics, and what the queries answer at a byte offset.
#include "cli/evaluate.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "core/text_match.hpp"
#include "engine/analysis/ir/dump_ir.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/definition.hpp"
#include "engine/analysis/queries/hover.hpp"
#include "engine/analysis/queries/signature_help.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/guard.hpp"
#include "platform/text_sink.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "syntax/tree_dump.hpp"

namespace orvane::cli {

namespace {

// A 1-based line:column pair; lines end at "\n" only, columns count bytes. An offset past
// the end of the text (never made by the parser or the runner) shows the end's position.
std::string line_col(const core::LineIndex& lines, std::uint64_t offset) {
  const core::LineCol at =
      lines.line_col(static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, lines.text_length())));
  return std::to_string(at.line + 1) + ":" + std::to_string(at.col + 1);
}

std::string format_duration(std::chrono::nanoseconds d) {
  const double ns = static_cast<double>(d.count());
  char buf[64];
  if (ns < 1e6) {
    std::snprintf(buf, sizeof buf, "%.0f\xC2\xB5s", ns / 1e3);
  } else if (ns < 1e9) {
    std::snprintf(buf, sizeof buf, "%.3fms", ns / 1e6);
  } else {
    std::snprintf(buf, sizeof buf, "%.3fs", ns / 1e9);
  }
  return buf;
}

// The first text that reads as a decimal u32; later texts are not looked at.
std::optional<std::uint32_t> query_offset(const std::vector<std::string>& rest) {
  for (const std::string& text : rest)
    if (const std::optional<std::uint32_t> offset = core::parse_u32_decimal(text)) return offset;
  return std::nullopt;
}

// The signatures numbered from 0, each with its first documentation line and its parameters;
// the active parameter is marked in every signature.
// The first definition target: "None", a range of this file, or a place in another file.
std::string definition_line(std::uint32_t offset, const std::vector<engine::analysis::queries::DefinitionTarget>& targets) {
  std::string out = "definition_at(" + std::to_string(offset) + "): ";
  if (targets.empty()) return out + "None\n";
  if (const auto* local = targets.front().as_local()) {
    return out + "local TextRange { start: " + std::to_string(local->range.start) +
           ", end: " + std::to_string(local->range.end) + " }\n";
  }
  const core::ExternalLocation& at = targets.front().as_external()->location;
  return out + "external " + at.path.str() + ":" + std::to_string(at.start) + ".." + std::to_string(at.end) + "\n";
}

std::string signature_help_lines(std::uint32_t offset, const engine::analysis::queries::CallSignatures& help) {
  std::string out = "signature_help_at(" + std::to_string(offset) + "):\n";
  for (std::size_t i = 0; i < help.signatures.size(); ++i) {
    const engine::analysis::queries::CallSignature& signature = help.signatures[i];
    out += "  [" + std::to_string(i) + "] " + signature.label;
    if (help.active_signature && *help.active_signature == i) out += " <-- active";
    out += "\n";
    if (signature.documentation) {
      std::string_view first = *signature.documentation;
      first = first.substr(0, first.find('\n'));
      if (first.ends_with('\r')) first.remove_suffix(1);
      out += "      doc: " + std::string(first) + "\n";
    }
    for (std::size_t p = 0; p < signature.parameters.size(); ++p) {
      out += "      param " + std::to_string(p) + ": " + signature.parameters[p];
      if (p == help.active_parameter) out += " <-- active param";
      out += "\n";
    }
  }
  return out;
}

}  // namespace

platform::Result<void> run_evaluate(const std::filesystem::path& file, bool with_stubs,
                                    const std::vector<std::string>& rest) {
  syntax::SourceText read = syntax::read_source_file(file);
  if (!read.ok()) return platform::fail(file.string() + ": " + read.error().message);
  const std::string text = std::move(read).value();
  const core::LineIndex lines(text);

  const auto started = std::chrono::steady_clock::now();
  // Handles point into the tree: it lives in its shared home before anything reads it.
  const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  const auto parse_time = std::chrono::steady_clock::now() - started;

  // Each step goes out as it is made: the dump of a deep tree is far larger than
  // the tree. A failed write ends the report and fails the command.
  platform::FileSink out(stdout, "standard output");
  if (!syntax::dump_tree(*tree, 0, 0, out)) return out.finish();
  out.write("syntax: " + format_duration(parse_time) + "\n");
  const auto& errors = tree->errors();
  if (errors.empty()) {
    out.write("no syntax errors\n");
  } else {
    out.write(std::to_string(errors.size()) + " syntax error(s):\n");
    for (const syntax::SyntaxError& e : errors) {
      if (!out.write("  " + line_col(lines, e.start) + "-" + line_col(lines, e.end) + ": " + e.message + "\n")) break;
    }
  }
  if (platform::Result<void> written = out.finish(); !written.ok()) return written;

  // Only the store is kept of the stubs; a failed load ends the process with status 1.
  const engine::analysis::StoreRef store = std::make_shared<const engine::analysis::PreResolvedGlobals>(
      with_stubs ? std::move(engine::pre_globals::blob::load_precomputed_stubs_or_exit().globals)
                 : engine::analysis::PreResolvedGlobals::empty());

  // An invariant the analysis breaks ends the report with that failure; what was printed
  // before it stays, flushed.
  auto analysed = platform::run_guarded("evaluate " + file.string(), [&] {
    const auto analysis_started = std::chrono::steady_clock::now();
    engine::analysis::AnalysisContext ctx = engine::analysis::pipeline::resolved_context(tree, store, {});
    const auto analysis_time = std::chrono::steady_clock::now() - analysis_started;
    return std::pair{std::move(ctx), analysis_time};
  });
  if (!analysed.ok()) return platform::fail(analysed.failure().message);
  engine::analysis::AnalysisContext& ctx = analysed.value().first;
  const auto analysis_time = analysed.value().second;

  if (!engine::analysis::ir::dump_ir(ctx, out)) return out.finish();
  auto finished = platform::run_guarded("evaluate " + file.string(),
                                        [&] { return engine::analysis::into_result(std::move(ctx)); });
  if (!finished.ok()) {
    if (platform::Result<void> written = out.finish(); !written.ok()) return written;
    return platform::fail(finished.failure().message);
  }
  out.write("variables: " + format_duration(analysis_time) + "\n");
  if (platform::Result<void> written = out.finish(); !written.ok()) return written;

  // Every diagnostic the runner returns: neither configuration nor directives apply here.
  auto diagnosed = platform::run_guarded("evaluate " + file.string(), [&] {
    return engine::diagnostics::run_diagnostics(finished.value(), *tree);
  });
  if (!diagnosed.ok()) return platform::fail(diagnosed.failure().message);
  const std::vector<engine::diagnostic_codes::Diagnostic>& diagnostics = diagnosed.value();
  if (diagnostics.empty()) {
    out.write("no semantic diagnostics\n");
  } else {
    out.write(std::to_string(diagnostics.size()) + " semantic diagnostic(s):\n");
    for (const engine::diagnostic_codes::Diagnostic& d : diagnostics) {
      if (!out.write("  " + line_col(lines, d.start) + "-" + line_col(lines, d.end) + ": [" + std::string(d.code) +
                     "] " + d.message + "\n")) {
        break;
      }
    }
  }

  const std::optional<std::uint32_t> offset = query_offset(rest);
  if (!offset) return out.finish();
  auto definition = platform::run_guarded("evaluate " + file.string(), [&] {
    return engine::analysis::queries::definition_at(finished.value(), *tree, *offset);
  });
  if (!definition.ok()) {
    if (platform::Result<void> written = out.finish(); !written.ok()) return written;
    return platform::fail(definition.failure().message);
  }
  out.write(definition_line(*offset, definition.value()));
  auto help = platform::run_guarded("evaluate " + file.string(), [&] {
    return engine::analysis::queries::signature_help_at(finished.value(), *tree, *offset);
  });
  if (!help.ok()) {
    if (platform::Result<void> written = out.finish(); !written.ok()) return written;
    return platform::fail(help.failure().message);
  }
  if (help.value()) out.write(signature_help_lines(*offset, *help.value()));
  auto hover = platform::run_guarded("evaluate " + file.string(), [&] {
    return engine::analysis::queries::hover_at(finished.value(), *tree, *offset);
  });
  if (!hover.ok()) {
    if (platform::Result<void> written = out.finish(); !written.ok()) return written;
    return platform::fail(hover.failure().message);
  }
  if (const std::optional<engine::analysis::queries::HoverResult>& answer = hover.value()) {
    out.write("hover_at(" + std::to_string(*offset) + "): " + answer->text + "\n");
    if (answer->docs) out.write("  doc: " + *answer->docs + "\n");
  }
  return out.finish();
}

}  // namespace orvane::cli
