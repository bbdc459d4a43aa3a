// String-value and doc-comment completion on broken, empty-ended and deep input: no items or
// the plain answer, never a stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/completion/annotation_comment.hpp"
#include "engine/analysis/queries/completion/function_snippet.hpp"
#include "engine/analysis/queries/completion/string_values.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;

// Returns how many items the cursor gets, choosing the completion by the token before it: string
// literals go to the string values, everything else to the doc-comment path. 0 covers both no
// answer and an empty list.
std::size_t items_at(std::string_view marked) {
  const testing::QuerySnippet s = analyze_snippet(marked);
  const syntax::TokenAtOffset at = s.tree->token_at_offset(s.offset - 1);
  // at.left may be used only once some token is known to exist at this offset.
  if (at.is_none()) return 0;
  const syntax::SyntaxToken token = at.left;
  if (token.kind() == syntax::SyntaxKind::String) {
    const auto items = complete_string_values(s.file, *s.tree, s.tree->source(), s.offset, token);
    return items ? items->size() : 0;
  }
  const syntax::TextRange range = token.text_range();
  return complete_annotation_comment(s.file, s.tree->source().substr(range.start, s.offset - range.start), token,
                                     true)
      .size();
}

TEST(CompletionBadInput, BrokenAndEndingInput) {
  // The cursor ends up in a string compared with x beneath 3000 parentheses that are never closed,
  // which puts the depth of the syntax tree under load as well as the missing ends.
  std::string deep = "local x = ";
  for (int i = 0; i < 3000; ++i) deep += "(";
  deep += "x == \"<|>\"";
  struct Case {
    const char* what;
    std::string lua;
    std::size_t items;
  };
  // 2 is the pair "a" and "b" from the parameter's annotation, found although the call is
  // unclosed. 40 is the full tag table, and 9 the built-in type names, as these sources declare no
  // types of their own.
  const std::vector<Case> cases = {
      {"an unclosed call", "---@param m \"a\"|\"b\"\nlocal function f(m) end\nf(\"<|>", 2},
      {"a comparison with nothing on the other side", "if == \"<|>\" then end", 0},
      {"a literal in a broken statement", "local = \"<|>\"", 0},
      {"deeply nested parentheses", deep, 0},
      {"a long string", "local s = [[<|>]]", 0},
      {"a doc comment ending the file", "---@<|>", 40},
      {"a param tag ending the file", "---@param <|>", 0},
      {"a param type ending the file", "---@param a <|>", 9},
      {"a cast before any code", "---@cast <|>", 0},
      {"a diagnostic tag without a form", "---@diagnostic <|>", 0},
      {"a correlated tag alone", "---@correlated <|>", 0},
      {"a doc comment in broken code", "local function (\n---@<|>\nend end", 40},
  };
  for (const Case& c : cases) EXPECT_EQ(items_at(c.lua), c.items) << c.what;
}

TEST(CompletionBadInput, SkeletonAtTheEdgesOfTheFile) {
  // The function below is absent, cut off in its parameter list, or only a keyword.
  for (const char* lua : {"---<|>", "---<|>\nlocal function f(", "---<|>\nfunction"}) {
    const testing::QuerySnippet s = analyze_snippet(lua);
    // The result is discarded on purpose: the test asks only that building the skeleton does not
    // throw.
    EXPECT_NO_THROW(annotate_function_snippet(s.file, s.tree->token_at_offset(s.offset - 1).left, true)) << lua;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
