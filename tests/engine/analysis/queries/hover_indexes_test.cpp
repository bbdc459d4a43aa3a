// Hover reads the expressions at the offset from sorted indexes; at every offset of every
// fixture file, and of snippets that stack several accesses on one name, it must answer
// exactly as the scans of the analysis do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/analysis/queries/hover.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

std::string hover_line(const std::optional<HoverResult>& hover) {
  if (!hover) return "none";
  return hover->text + " | " + hover->docs.value_or("-");
}

// The number of offsets that had a hover, so that a file answering nothing shows.
std::size_t expect_indexed_hovers_agree(const QuerySnippet& s, const std::string& label) {
  std::size_t answered = 0;
  const auto size = static_cast<TextSize>(s.tree->source().size());
  for (TextSize offset = 0; offset <= size; ++offset) {
    const std::optional<HoverResult> indexed = hover_at(s.file, *s.tree, offset);
    const std::optional<HoverResult> scanned = hover_at_by_scans(s.file, *s.tree, offset);
    EXPECT_EQ(hover_line(indexed), hover_line(scanned)) << label << " at " << offset;
    if (indexed) ++answered;
  }
  return answered;
}

TEST(HoverIndexes, AnswerAsTheScansOnEveryFixtureOffset) {
  std::size_t files = 0;
  std::size_t answered = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVANE_FIXTURES_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("<|>") != std::string::npos) continue;
    answered += expect_indexed_hovers_agree(analyze_snippet(text.str(), testing::annotation_store()),
                                            entry.path().string());
    ++files;
  }
  EXPECT_GT(files, 10u);
  EXPECT_GT(answered, 1000u);
}

TEST(HoverIndexes, AnswerAsTheScansWhereAccessesShareAName) {
  const char* snippets[] = {
      // Chained and repeated reads of one field name, a method read and a map-like read.
      "---@class Node\n---@field next Node?\n---@field value number\nlocal Node = {}\n"
      "function Node:value_of() return self.value end\n"
      "---@type Node\nlocal n = Node\nlocal v = n.next.next.value + n.value\n"
      "---@type table<string, Node>\nlocal byName = {}\nprint(byName.some.value, byName.other:value_of())\n",
      // Shapes and a union receiver.
      "---@type {a: number}|{a: string}\nlocal u\nprint(u.a)\n"
      "---@type {a: number}&{b: string}\nlocal i\nprint(i.a, i.b)\n",
      // A call read for its first result and a path with accessors.
      "local M = {}\nfunction M.make() return {x = 1} end\nlocal r = M.make().x\nM.sub = {deep = {}}\n"
      "function M.sub.deep.run(...) return ... end\n",
  };
  for (const char* text : snippets) {
    const QuerySnippet s = analyze_snippet(text);
    EXPECT_GT(expect_indexed_hovers_agree(s, text), 0u) << text;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
