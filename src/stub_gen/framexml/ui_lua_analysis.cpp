// One UI-source Lua file read, prepared and analysed for the FrameXML inference.
#include "stub_gen/framexml/ui_lua_analysis.hpp"

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/line_transforms.hpp"
#include "syntax/parser.hpp"

namespace orvane::stub_gen {

// Binary mode keeps the line breaks as they are in the file, which leaves "\r\n" for the line
// splitting to handle.
std::optional<std::string> read_ui_lua_source(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !platform::is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::string comment_out_assignment_lines(std::string_view text, const platform::Regex& assignment) {
  std::string out;
  // Each matching line grows by two bytes, so the spare 64 cover 32 of them before the string may
  // have to grow.
  out.reserve(text.size() + 64);
  // A flag is needed because `out` can still be empty after the first line: testing `out.empty()`
  // would lose the break after a leading blank line.
  bool first = true;
  for (const std::string& line : comment_out_matching_lines(text, assignment)) {
    if (!first) out += '\n';
    first = false;
    out += line;
  }
  return out;
}

engine::analysis::FileAnalysis analyse_ui_lua(std::string_view source, engine::analysis::model::StoreRef store) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  return engine::analysis::pipeline::analyze_file(std::move(tree), std::move(store),
                                                  engine::analysis::ir::AnalysisOptions{});
}

}  // namespace orvane::stub_gen
