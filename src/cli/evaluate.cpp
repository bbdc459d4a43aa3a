// The evaluate command: reads one file, prints its syntax tree and its syntax report.
#include "cli/evaluate.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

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
  const syntax::SyntaxTree tree = syntax::parser::parse(text);
  const auto parse_time = std::chrono::steady_clock::now() - started;

  // Each step goes out as it is made: the dump of a deep tree is far larger than
  // the tree. A failed write ends the report and fails the command.
  platform::FileSink out(stdout, "standard output");
  if (syntax::dump_tree(tree, 0, 0, out)) {
    out.write("syntax: " + format_duration(parse_time) + "\n");
    const auto& errors = tree.errors();
    if (errors.empty()) {
      out.write("no syntax errors\n");
    } else {
      out.write(std::to_string(errors.size()) + " syntax error(s):\n");
      for (const syntax::SyntaxError& e : errors) {
        if (!out.write("  " + lines.line_col(e.start) + "-" + lines.line_col(e.end) + ": " + e.message + "\n")) break;
      }
    }
  }
  return out.finish();
}

}  // namespace orvane::cli
