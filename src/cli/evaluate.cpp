// The evaluate command: reads one file, prints its syntax tree, its syntax report, its IR and the analysis time.
#include "cli/evaluate.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/analysis/ir/dump_ir.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/guard.hpp"
#include "platform/text_sink.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "syntax/tree_dump.hpp"

namespace orvane::cli {

namespace {

// Byte offsets to 1-based line:column pairs (lines end at line feeds; columns count bytes).
class LineIndex {
 public:
  explicit LineIndex(std::string_view text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts_.push_back(i + 1);
    }
  }
  std::string line_col(std::size_t offset) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - starts_.begin());
    const std::size_t column = offset - starts_[line - 1] + 1;
    return std::to_string(line) + ":" + std::to_string(column);
  }

 private:
  std::vector<std::size_t> starts_;
};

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

}  // namespace

platform::Result<void> run_evaluate(const std::filesystem::path& file, bool with_stubs,
                                    const std::vector<std::string>& rest) {
  syntax::SourceText read = syntax::read_source_file(file);
  if (!read.ok()) return platform::fail(file.string() + ": " + read.error().message);
  const std::string text = std::move(read).value();
  const LineIndex lines(text);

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
      if (!out.write("  " + lines.line_col(e.start) + "-" + lines.line_col(e.end) + ": " + e.message + "\n")) break;
    }
  }
  if (platform::Result<void> written = out.finish(); !written.ok()) return written;

  // Only the store is kept of the stubs; a failed load ends the process with status 1.
  const engine::analysis::StoreRef store = std::make_shared<const engine::analysis::PreResolvedGlobals>(
      with_stubs ? std::move(engine::pre_globals::blob::load_precomputed_stubs_or_exit().globals)
                 : engine::analysis::PreResolvedGlobals::empty());

  // An invariant the analysis breaks ends the report with that failure.
  auto analysed = platform::run_guarded("evaluate " + file.string(), [&] {
    const auto analysis_started = std::chrono::steady_clock::now();
    engine::analysis::AnalysisContext ctx = engine::analysis::pipeline::resolved_context(tree, store, {});
    const auto analysis_time = std::chrono::steady_clock::now() - analysis_started;
    return std::pair{std::move(ctx), analysis_time};
  });
  if (!analysed.ok()) return platform::fail(analysed.failure().message);
  auto& [ctx, analysis_time] = analysed.value();

  platform::FileSink ir_out(stdout, "standard output");
  const bool dumped = engine::analysis::ir::dump_ir(ctx, ir_out);
  // Diagnostics will read the finished analysis.
  [[maybe_unused]] const engine::analysis::FileAnalysis analysis = engine::analysis::into_result(std::move(ctx));
  if (dumped) ir_out.write("variables: " + format_duration(analysis_time) + "\n");
  return ir_out.finish();
}

}  // namespace orvane::cli
