// The "Annotate function" skeleton: lines with and without snippets, the detail, what
// suppresses it and how the function below is found.
#include "engine/analysis/queries/completion/function_snippet.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;

// Builds the "Annotate function" item for a marked text and compares it field by field or as one
// line of text. The cursor is turned into a comment token, which annotate_function_snippet takes
// together with the analysed file to find the function below. The lookup uses the byte before the
// cursor, since the cursor itself sits on the border between comment and newline: in "---<|>" the
// cursor is 3 and byte 2 is the last dash. The marker must therefore directly follow a comment
// character and can't be at offset 0.
std::optional<CompletionItem> skeleton_at(std::string_view marked, bool snippets) {
  const testing::QuerySnippet s = analyze_snippet(marked);
  const syntax::TokenAtOffset at = s.tree->token_at_offset(s.offset - 1);
  EXPECT_EQ(at.left.kind(), syntax::SyntaxKind::Comment);
  return annotate_function_snippet(s.file, at.left, snippets);
}

// "detail | insert text" or "none".
std::string skeleton_text(std::string_view marked, bool snippets = true) {
  // An unset detail or insert text prints as "-", which keeps an incomplete item distinct from
  // "none", the result for no item at all.
  const std::optional<CompletionItem> item = skeleton_at(marked, snippets);
  if (!item) return "none";
  return item->detail.value_or("-") + " | " + item->insert_text.value_or("-");
}

// Checks the same text with snippets on and off, so the two insert texts can be compared line by
// line.
TEST(FunctionSnippet, TheItemWithAndWithoutSnippets) {
  const char* const lua = "local x = 1\n---<|>\nlocal function f(a, b) return 1 end\n";
  const std::optional<CompletionItem> on = skeleton_at(lua, true);
  ASSERT_TRUE(on);
  EXPECT_EQ(on->label, "Annotate function");
  EXPECT_EQ(on->kind, CompletionItemKind::Snippet);
  EXPECT_EQ(on->sort_text, "0");
  EXPECT_EQ(on->filter_text, "---@Annotate function");
  EXPECT_EQ(on->insert_text_format, InsertTextFormat::Snippet);
  EXPECT_FALSE(on->tags);
  CompletionData data;
  // The comment starts at 12, after the 12 bytes of "local x = 1" and its newline. Replacing from
  // there swallows the dashes already typed, which the insert text writes again. The other data
  // fields stay unset, so the comparison also checks that no scope, member or offset is given.
  data.replace_start = 12;
  EXPECT_EQ(on->data, data);
  EXPECT_EQ(on->detail, "2 @param(s), @return");
  // Placeholder 1 is the description, then the numbers run on through the parameters in order and
  // end with the return. The return type `number` is inferred from `return 1`, while the
  // unannotated parameters read `any`.
  EXPECT_EQ(on->insert_text,
            "---${1:TODO}\n---@param a ${2:any}\n---@param b ${3:any}\n---@return ${4:number}");

  const std::optional<CompletionItem> off = skeleton_at(lua, false);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->insert_text_format, std::nullopt);
  EXPECT_EQ(off->insert_text, "--- TODO\n---@param a any\n---@param b any\n---@return number");
}

TEST(FunctionSnippet, WhatItDocumentsAndWhatSuppressesIt) {
  struct Case {
    const char* what;
    const char* lua;
    const char* expected;
  };
  // A @param or @overload line in the block cancels the item, an existing @return drops just the
  // return part, and @deprecated changes nothing. The function is found past further comment lines
  // and through an assignment to a field or local, but an empty or blank line in between breaks
  // the link.
  const std::vector<Case> cases = {
      {"an untyped parameter reads any", "---<|>\nlocal function f(a) end\n", "1 @param(s) | ---${1:TODO}\n---@param a ${2:any}"},
      {"self is left out", "local M = {}\n---<|>\nfunction M:go(n) end\n",
       "1 @param(s) | ---${1:TODO}\n---@param n ${2:any}"},
      {"nothing to document", "---<|>\nlocal function f() end\n", "none"},
      {"returns only", "---<|>\nlocal function f() return 'x' end\n", "@return string | ---${1:TODO}\n---@return ${2:string}"},
      {"annotated returns are not repeated", "---<|>\n---@return number\nlocal function f(a) return 1 end\n",
       "1 @param(s) | ---${1:TODO}\n---@param a ${2:any}"},
      {"a param line above suppresses it", "---@param a number\n---<|>\nlocal function f(a) end\n", "none"},
      {"an overload line above suppresses it", "---@overload fun()\n---<|>\nlocal function f(a) end\n", "none"},
      {"a deprecated line does not", "---@deprecated\n---<|>\nlocal function f(a) end\n",
       "1 @param(s) | ---${1:TODO}\n---@param a ${2:any}"},
      {"an empty line before the function", "---<|>\n\nlocal function f(a) end\n", "none"},
      {"a line of blanks before the function", "---<|>\n   \nlocal function f(a) end\n", "none"},
      {"comment lines before the function", "---<|>\n-- note\nlocal function f(a) end\n",
       "1 @param(s) | ---${1:TODO}\n---@param a ${2:any}"},
      {"a function assigned to a field", "local M = {}\n---<|>\nM.go = function(a) end\n",
       "1 @param(s) | ---${1:TODO}\n---@param a ${2:any}"},
      {"a function assigned to a local", "---<|>\nlocal go = function(a) end\n",
       "1 @param(s) | ---${1:TODO}\n---@param a ${2:any}"},
      {"an assignment of a number", "---<|>\nlocal n = 1\n", "none"},
      {"at the end of the file", "local n = 1\n---<|>", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(skeleton_text(c.lua), c.expected) << c.what;
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
