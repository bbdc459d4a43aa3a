// Expression strings: the site under the cursor, the word inside it, the fields it may name.
#include "engine/analysis/queries/expression_strings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::ValueType;
using testing::analyze_snippet;
using testing::ContextBuilder;
using testing::QuerySnippet;

// Declares `eval` with a parameter of type expression<Unit>, which is what turns a string argument
// into an expression string over Unit's fields.
constexpr const char* kUnitPrelude =
    "---@class Unit\n---@field health number\n---@field name string\nlocal Unit = {}\n\n"
    "---@param code expression<Unit>\nlocal function eval(code) end\n\n";

std::string with_prelude(const char* call) { return std::string(kUnitPrelude) + call; }

TEST(ExpressionStringAt, SiteOfTheLiteralUnderTheCursor) {
  struct Case {
    const char* name;
    const char* call;
    const char* text;  // nullptr: no site
    TextSize delimiter = 1;
  };
  // The opening quote itself is outside the site, but the place right after the closing quote
  // still belongs to it. The delimiter is the length of the opening mark: 1 for a quote, 4 for
  // `[==[`.
  const Case cases[] = {
      {"inside", "eval(\"hea<|>lth + 1\")\n", "health + 1"},
      {"on the opening quote", "eval(<|>\"health\")\n", nullptr},
      {"just after the closing quote", "eval(\"health\"<|>)\n", "health"},
      {"long bracket", "eval([==[na<|>me]==])\n", "name", 4},
      {"not an expression parameter", "local s = \"hea<|>lth\"\n", nullptr},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(with_prelude(c.call));
    const std::optional<ExpressionStringSite> site = expression_string_at(s.file, *s.tree, s.offset);
    if (!c.text) {
      EXPECT_FALSE(site) << c.name;
      continue;
    }
    ASSERT_TRUE(site) << c.name;
    EXPECT_EQ(site->text, c.text) << c.name;
    ASSERT_EQ(site->tables.size(), 1u) << c.name;
    EXPECT_EQ(s.file.table(site->tables.front()).name, "Unit") << c.name;
    // The literal follows "eval(" of the call after the prelude.
    const std::size_t literal = s.tree->source().find("eval(", std::string_view(kUnitPrelude).size()) + 5;
    // The search starts behind the prelude because that also contains `eval(`, in the declaration.
    // With `[==[name]==]` the content begins 4 bytes after the literal does.
    EXPECT_EQ(site->content_start, literal + c.delimiter) << c.name;
  }
}

TEST(IdentifierBoundsAt, WordAroundTheOffset) {
  // Content starts at offset 100, so `a` is 100, the dot 101, `bc` 102 to 103, the plus 104 and
  // `1` 105.
  const ExpressionStringSite site{{}, "a.bc+1", 100};
  struct Case {
    TextSize offset;
    std::optional<EmbeddedWord> word;
  };
  // Offsets are absolute and word ends are exclusive. A position right after a word does not
  // belong to it: 104 is the end of `bc` yet gives nothing. Digits count as word characters.
  const Case cases[] = {
      {100, EmbeddedWord{"a", 100, 101}},
      {103, EmbeddedWord{"bc", 102, 104}},
      {102, EmbeddedWord{"bc", 102, 104}},
      {104, std::nullopt},  // the "+"
      {105, EmbeddedWord{"1", 105, 106}},
      {106, std::nullopt},  // past the text
      {99, std::nullopt},   // before the content
  };
  for (const Case& c : cases) EXPECT_EQ(identifier_bounds_at(site, c.offset), c.word) << c.offset;
}

// Adds a table to the builder's context and returns its index. Parents must exist already, as they
// are passed by index. A name given twice keeps its first type, because try_emplace does not
// overwrite.
TableIndex table_with_fields(ContextBuilder& b, std::vector<std::pair<std::string, ValueType>> fields,
                             std::vector<TableIndex> parents = {}) {
  TableInfo info;
  for (auto& [name, type] : fields) {
    FieldInfo field;
    field.value_expr = b.constant(type);
    field.ty = type;
    info.fields.try_emplace(name, std::move(field));
  }
  info.parents = std::move(parents);
  return b.table(std::move(info));
}

// A diamond: both parents share `grand`. The walk takes x from child, l from left, then g from
// grand, whose boolean x is hidden by the child's number. From right, r was marked as seen
// beforehand and l is taken already, so nothing is added.
TEST(TableFieldTexts, ChildFirstThenParentsDepthFirstEachNameOnce) {
  ContextBuilder b;
  const TableIndex grand = table_with_fields(b, {{"g", ValueType::boolean()}, {"x", ValueType::boolean()}});
  const TableIndex left = table_with_fields(b, {{"l", ValueType::number()}}, {grand});
  const TableIndex right = table_with_fields(b, {{"r", ValueType::string()}, {"l", ValueType::string()}}, {grand});
  const TableIndex child = table_with_fields(b, {{"x", ValueType::number()}}, {left, right});
  StringSet seen{"r"};
  std::vector<std::pair<std::string, std::string>> out;
  table_field_texts(b.ctx(), child, seen, out);
  const std::vector<std::pair<std::string, std::string>> expected{{"x", "number"}, {"l", "number"}, {"g", "boolean"}};
  EXPECT_EQ(out, expected);
  // The set is also an output: names found are added to it, so a caller can pass it on to a
  // further walk.
  EXPECT_TRUE(seen.contains("g"));
}

// Parents that loop back end the walk instead of running it forever.
TEST(TableFieldTexts, ParentCycleIsWalkedOnce) {
  ContextBuilder b;
  const TableIndex a = table_with_fields(b, {{"a", ValueType::number()}});
  const TableIndex c = table_with_fields(b, {{"c", ValueType::string()}}, {a});
  // The loop can only be closed afterwards, since building c already needs the index of a. Now a
  // has both c and itself as parents.
  b.ctx().tables[a.value()].parents = {c, a};
  StringSet seen;
  std::vector<std::pair<std::string, std::string>> out;
  table_field_texts(b.ctx(), a, seen, out);
  const std::vector<std::pair<std::string, std::string>> expected{{"a", "number"}, {"c", "string"}};
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
