// On-type formatting after Enter: which entered lines get a closing keyword, where it goes,
// and what blocks already closed below suppress.
#include "server/lsp/on_type_formatting.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::server::lsp {
namespace {

// The text after applying the one edit; "<none>" without an edit.
std::string apply(const std::string& text, std::uint32_t line, bool utf8 = false) {
  const std::optional<std::vector<TextEdit>> edits = on_type_formatting(text, line, 0, utf8);
  if (!edits) return "<none>";
  EXPECT_EQ(edits->size(), 1u);
  const TextEdit& e = edits->front();
  auto offset = [&](Position p) {
    std::size_t at = 0;
    for (std::uint32_t l = 0; l < p.line && at <= text.size(); ++l) {
      const std::size_t nl = text.find('\n', at);
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return std::min(at + p.character, text.size());
  };
  std::string out = text;
  const std::size_t from = offset(e.range.start), to = offset(e.range.end);
  out.replace(from, to - from, e.new_text);
  return out;
}

TEST(OnTypeFormatting, InsertsTheClosingKeyword) {
  struct Case {
    std::string text;
    std::uint32_t line;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"if x then\n", 1, "if x then\n\nend"},
      {"  for i = 1, 3 do\n\nprint(1)\n", 1, "  for i = 1, 3 do\n\n  end\nprint(1)\n"},
      {"repeat\n", 1, "repeat\n\nuntil"},
      {"local f = function()\n", 1, "local f = function()\n\nend"},
      {"while go do -- loop\n", 1, "while go do -- loop\n\nend"},
      // The parenthesis moves down behind the new `end`; the cursor line keeps its indent.
      {"run(function()\n  )\n", 1, "run(function()\n  \nend)\n"},
      // An `end` indented less than the opening line does not close it.
      {"  if x then\n\nend\n", 1, "  if x then\n\n  end\nend\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(apply(c.text, c.line), c.result) << c.text;
}

TEST(OnTypeFormatting, LeavesLinesThatNeedNothing) {
  struct Case {
    std::string text;
    std::uint32_t line;
  };
  const std::vector<Case> cases = {
      {"if x then\n", 0},
      {"if x then\n", 5},
      {"", 1},
      {"local f = function() end\n", 1},
      {"run(function() end)\n", 1},
      {"if x then\n\nend\n", 1},
      {"if x then\n\n  end\n", 1},
      {"else\n", 1},
      {"  elseif y then\n", 1},
      {"local weekthen\n", 1},
      {"local undo\n", 1},
      {"print(\"function\")\n", 1},
      {"x = 1 -- then\n", 1},
      {"local s = [[ function ]]\n", 1},
      // The inner block's `end` closes the inner block; the last one closes the entered line's.
      {"if a then\n\n  if b then\n  end\nend\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(apply(c.text, c.line), "<none>") << c.text;
}

TEST(OnTypeFormatting, ReplacedLineWidthInEachEncoding) {
  // The cursor line holds a character outside the BMP: 4 bytes, 2 UTF-16 units.
  const std::string text = "f(function()\n) -- \xF0\x9F\x98\x80\n";
  for (const bool utf8 : {false, true}) {
    const auto edits = on_type_formatting(text, 1, 0, utf8);
    ASSERT_TRUE(edits);
    EXPECT_EQ(edits->front().range.end.character, utf8 ? 9u : 7u);
    EXPECT_EQ(edits->front().new_text, "\nend) -- \xF0\x9F\x98\x80");
  }
}

TEST(OnTypeFormatting, LiteralScanners) {
  EXPECT_EQ(skip_string_literal("'a\\'b' x", 0, 8), 6u);
  EXPECT_EQ(skip_string_literal("\"open", 0, 5), 5u);
  EXPECT_EQ(skip_string_literal("[==[ ]] ]==] x", 0, 14), 12u);
  EXPECT_EQ(skip_string_literal("[[ never", 0, 8), 8u);
  EXPECT_EQ(skip_string_literal("[x]", 0, 3), 0u);
  EXPECT_TRUE(contains_function_keyword("local f = function() "));
  EXPECT_FALSE(contains_function_keyword("local functions = 'function'"));
  EXPECT_FALSE(contains_function_keyword("[[function]]"));
  EXPECT_EQ(leading_indent(" \t x"), " \t ");
}

}  // namespace
}  // namespace orvane::server::lsp
