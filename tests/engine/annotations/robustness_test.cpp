// Random annotation text built from the grammar's own characters never crashes or leaks parse state.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations {
namespace {

std::string random_text(std::mt19937& rng, std::size_t max_len) {
  static const std::string_view pieces[] = {
      "(", ")", "[", "]", "{", "}", "<", ">", "|", "&", ",", ":", "?", "!", "`", "\"", "'", "...", "#", "@", " ",
      "\t", "fun", "async ", "keyof ", "table", "string", "nil", "self", "T", "x", "-", "--", "---@", "\xc3\xa9",
      "\xe2\x80\x80", "\xff", "1", "=", ";", "@class ", "@param ", "@return ", "@field ", "@alias ", "@event ", "|",
  };
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<std::size_t> len(0, max_len);
  std::string out;
  for (std::size_t n = len(rng); n > 0; --n) out += pieces[pick(rng)];
  return out;
}

TEST(Robustness, RandomTypeAndTagText) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 3000; ++i) {
    std::string text = random_text(rng, 24);
    SCOPED_TRACE(text);
    TypeParseState state;
    AnnotationType t = parse_annotation_type(text, state);
    ASSERT_EQ(state.depth, 0u);
    std::string written = t.to_text();
    (void)parse_annotation_type(written);
    (void)parse_return_annotation(text, i % 2 == 0);
    (void)parse_return_list(text);
    (void)split_annotation_words(text);
    (void)parse_annotation_type_list(text);
    (void)parse_cast_comment("---@cast " + text);
    (void)parse_field_head(text);
    std::vector<std::string> lines{"---@" + text, "---|" + text, "---" + text};
    AnnotationBlock b = parse_annotation_lines(lines);
    ASSERT_EQ(b.return_types.size(), b.return_names.size());
    ASSERT_EQ(b.return_types.size(), b.return_descriptions.size());
    ASSERT_EQ(b.class_generic_names.size(), b.class_generic_constraints.size());
    ASSERT_EQ(b.alias_generic_names.size(), b.alias_generic_constraints.size());
  }
}

TEST(Robustness, RandomLuaWithDocComments) {
  std::mt19937 rng(777);
  for (int i = 0; i < 200; ++i) {
    std::string source;
    for (int line = 0; line < 8; ++line) {
      source += random_text(rng, 8);
      source += line % 3 == 0 ? "\nlocal A = { x = 1 }\n" : "\n";
    }
    SCOPED_TRACE(source);
    testing::Lua lua(source);
    (void)scan_file_annotation_declarations(lua.tree, 0);
    for (syntax::SyntaxNode n : lua.root().descendant_nodes()) (void)collect_annotation_block(n);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
