// The dump-types command: a baseline of the hover text at every identifier, for diffing.
#include "cli/dump_types.hpp"

#include <algorithm>
#include <system_error>

#include "cli/stdout_buffer.hpp"
#include "cli/workspace_setup.hpp"
#include "core/line_index.hpp"
#include "engine/analysis/queries/hover.hpp"
#include "engine/config/path_key.hpp"
#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "platform/process.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "syntax/syntax_kind.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::cli {

namespace fs = std::filesystem;

namespace {

// Writes one line of the form path:line:column name → hover text for each Name token of the Lua
// files below a directory, so that two runs can be compared as text. run_dump_types builds one
// workspace store, then takes the files one after another in sorted order through reading,
// parsing, analysis and dump_file_lines. A file's lines are written only once all of them exist,
// so a failure inside the guarded step leaves no partial block in the output.
constexpr std::string_view kDumpTypesTarget = "orvane_ls::cli::dump_types";
constexpr std::string_view kDumpArrow = " \xE2\x86\x92 ";  // U+2192

// The lines of one analysed file, built before any is written.
std::string dump_file_lines(const std::string& shown, const syntax::SyntaxTree& tree,
                            const engine::analysis::FileAnalysis& analysis, const core::LineIndex& lines) {
  std::string out;
  const syntax::TokenTable tokens = tree.tokens();
  const std::string_view source = tree.source();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens.kind(i) != syntax::SyntaxKind::Name) continue;
    const std::uint32_t start = tokens.start(i);
    // line_col counts from 0 and the output from 1, so a name at the very start of a file shows as
    // 1:1.
    const core::LineCol at = lines.line_col(std::min(start, lines.text_length()));
    out += shown;
    out += ':';
    out += std::to_string(at.line + 1);
    out += ':';
    out += std::to_string(at.col + 1);
    out += ' ';
    out += source.substr(start, tokens.end(i) - start);
    out += kDumpArrow;
    const auto hover = engine::analysis::queries::hover_at(analysis, tree, start);
    if (!hover) {
      out += "<none>";
    } else {
      std::string text = hover->text;
      // Hover text may span lines; turning "a\nb" into "a b" keeps each name on a line of its own,
      // which a line-based diff relies on.
      std::replace(text.begin(), text.end(), '\n', ' ');
      out += text;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

// Walks both paths in step. With folder "a/b/" and path "a/b/c/d.lua", a and b match, the empty
// last component stops the loop, and "c/d.lua" is left over.
std::string dump_types_display_path(const fs::path& folder, const fs::path& path) {
  auto part = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++part) {
    // A trailing separator of the folder is an empty last component.
    if (f->empty() && std::next(f) == folder.end()) break;
    // The end test must come first: a path shorter than the folder would otherwise be dereferenced
    // past its last component.
    if (part == path.end() || *part != *f) return engine::config::path_text_lossy(path);
  }
  fs::path rest;
  for (; part != path.end(); ++part) rest /= *part;
  return engine::config::path_text_lossy(rest);
}

platform::Result<void> run_dump_types(const fs::path& directory, bool with_stubs, const FileAnalyser& analyser) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    platform::log_error(kDumpTypesTarget, "Not a directory: {}", engine::config::path_text_lossy(directory));
    platform::end_process(1);
  }

  engine::config::ConfigSet config;
  const CliWorkspace workspace = build_workspace({directory}, config, with_stubs, false, true);
  std::vector<fs::path> files;
  discover_lua_files(directory, files, config, false);
  // Paths compare component by component, so "a/z.lua" comes before "a-b/c.lua", although '-'
  // sorts before '/' as plain text.
  std::stable_sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.compare(b) < 0; });

  LockedOutputBuffer out(stdout);
  for (const fs::path& file : files) {
    syntax::SourceText read = syntax::read_source_file(file);
    if (!read.ok()) continue;
    const std::string text = std::move(read).value();
    if (workspace::starts_with_shebang(text)) continue;

    const std::string shown = dump_types_display_path(directory, file);
    const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    const core::LineIndex lines(text);
    auto dumped = platform::run_guarded("dump-types " + shown, [&] {
      const engine::analysis::FileAnalysis analysis = analyser(tree, workspace.store, config, file);
      return dump_file_lines(shown, *tree, analysis, lines);
    });
    // A failed file loses only its own lines; the loop goes on and the command still returns
    // success.
    if (!dumped.ok()) {
      platform::log_error(kDumpTypesTarget, "PANIC: {}", shown);
      continue;
    }
    out.write(dumped.value());
  }
  out.release();
  return {};
}

platform::Result<void> run_dump_types(const fs::path& directory, bool with_stubs) {
  return run_dump_types(directory, with_stubs, analyze_file);
}

}  // namespace orvane::cli
