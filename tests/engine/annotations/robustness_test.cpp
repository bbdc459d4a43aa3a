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

// Joins between 0 and max_len randomly picked pieces. The limit counts pieces, not bytes, so 24
// pieces can give a text well over 24 bytes long. The caller's generator advances with each call,
// so successive texts differ while a fixed seed keeps a run repeatable.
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

// Feeds one random text to each annotation parser in turn. Most results are discarded, because
// there the check is just that the call returns; the assertions cover what must hold for any
// input, however broken.
TEST(Robustness, RandomTypeAndTagText) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 3000; ++i) {
    std::string text = random_text(rng, 24);
    SCOPED_TRACE(text);
    TypeParseState state;
    AnnotationType t = parse_annotation_type(text, state);
    // Depth has to be back at zero even when the text breaks off inside nested brackets, since a
    // leftover count would carry into the next parse that uses the same state.
    ASSERT_EQ(state.depth, 0u);
    // The written form of a type parsed from broken text must itself be parseable without a crash.
    // It is not compared with the first result.
    std::string written = t.to_text();
    (void)parse_annotation_type(written);
    (void)parse_return_annotation(text, i % 2 == 0);
    (void)parse_return_list(text);
    (void)split_annotation_words(text);
    (void)parse_annotation_type_list(text);
    (void)parse_cast_comment("---@cast " + text);
    (void)parse_field_head(text);
    // The same text is tried as a tag line, as a continuation line after a bar and as plain
    // comment text, all in one block.
    std::vector<std::string> lines{"---@" + text, "---|" + text, "---" + text};
    AnnotationBlock b = parse_annotation_lines(lines);
    // These lists are parallel: index k in each describes the same return value or generic, so a
    // malformed entry must add to all of them or to none.
    ASSERT_EQ(b.return_types.size(), b.return_names.size());
    ASSERT_EQ(b.return_types.size(), b.return_descriptions.size());
    ASSERT_EQ(b.class_generic_names.size(), b.class_generic_constraints.size());
    ASSERT_EQ(b.alias_generic_names.size(), b.alias_generic_constraints.size());
  }
}

// The leading type as the rule states it: cut at the first comment marker, trim, take the type.
std::string_view reference_take_type(std::string_view s) {
  // The cut comes before the trim, so blanks left in front of a removed comment are trimmed as
  // well.
  if (auto cut = find_comment_start(s, true)) s = s.substr(0, *cut);
  auto trim = [](std::string_view v) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!v.empty() && ws(v.front())) v.remove_prefix(1);
    while (!v.empty() && ws(v.back())) v.remove_suffix(1);
    return v;
  };
  s = trim(s);
  // Text that still starts with two dashes after the cut holds no type, so the result is empty.
  if (s.size() >= 2 && s.substr(0, 2) == "--") return {};
  // The end found for the type may leave blanks behind it, hence the second trim.
  return trim(s.substr(0, find_type_expression_end(s)));
}

TEST(Robustness, LeadingTypeMatchesTheStatedRule) {
  std::mt19937 rng(99);
  for (int i = 0; i < 5000; ++i) {
    std::string text = random_text(rng, 16);
    // Among the pieces, only the three-byte one starting with E2 contains this byte, so the test
    // drops just the texts that include it.
    if (text.find('\xe2') != std::string::npos) continue;  // the reference trims ASCII white space only
    SCOPED_TRACE(text);
    EXPECT_EQ(take_type_expression(text), reference_take_type(text));
  }
}

// Each "a0: T" style item counts as one word, and the comma that ends the text must not add a
// 20001st. The generic tag has to yield the same count from a single line.
TEST(Robustness, LongListsStayLinear) {
  std::string items;
  for (int i = 0; i < 20000; ++i) items += "a" + std::to_string(i) + ": T, ";
  EXPECT_EQ(split_annotation_words(items).size(), 20000u);
  std::vector<std::string> lines{"---@generic " + items};
  EXPECT_EQ(parse_annotation_lines(lines).generics.size(), 20000u);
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
    // Blocks are collected for every node, not just for declarations, so nodes from broken syntax
    // are covered too.
    for (syntax::SyntaxNode n : lua.root().descendant_nodes()) (void)collect_annotation_block(n);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
