// Semantic tokens through the real pipeline: dotted definitions, function-valued names with
// the stub and deprecation modifiers, embedded code strings, and the range form against the
// full list on every Lua fixture.
#include "engine/analysis/queries/semantic_tokens.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "support/addon_folder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

const char* const kTypeNames[] = {"function", "variable", "keyword", "number", "operator",
                                  "class", "property", "method", "builtinConstant"};

// "text type[+lib][+deprecated]" per token, in list order.
std::vector<std::string> describe(const QuerySnippet& s, const std::vector<SemanticToken>& tokens) {
  std::vector<std::string> out;
  for (const SemanticToken& t : tokens) {
    std::string line = std::string(s.tree->source().substr(t.start, t.length)) + " " + kTypeNames[t.token_type];
    if (t.modifiers & SEMANTIC_DEFAULT_LIBRARY) line += "+lib";
    if (t.modifiers & SEMANTIC_DEPRECATED) line += "+deprecated";
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> classify(const std::string& source) {
  const QuerySnippet s = analyze_snippet(source);
  return describe(s, semantic_tokens(s.file, *s.tree));
}

TEST(SemanticTokens, DefinitionsAndFunctionValuedNames) {
  struct Case {
    std::string source;
    std::vector<std::string> tokens;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"local x = 1\nprint(x)\n", {}},
      {"---@class Foo\nlocal Foo = {}\nfunction Foo:bar() end\nfunction Foo.a.b() end\n",
       {"Foo class", "bar method", "Foo class", "a property", "b function"}},
      // An unnamed table's root gets nothing from either pass.
      {"local M = {}\nfunction M.f() end\n", {"f function"}},
      {"---@class Foo\nlocal Foo = {}\n---@deprecated\nfunction Foo:old() end\n",
       {"Foo class", "old method+deprecated"}},
      {"local function f() end\nf()\n", {"f function", "f function"}},
      {"---@deprecated\nlocal function f() end\nf()\n", {"f function+deprecated", "f function+deprecated"}},
      // A constructor key and a parameter never get a token; the value g does.
      {"local function g() end\nlocal t = { f = g }\n", {"g function", "g function"}},
      {"---@param cb fun()\nlocal function run(cb) cb() end\n", {"run function"}},
      // Only the first version counts.
      {"local x = 1\nx = function() end\nx()\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(classify(c.source), c.tokens) << c.source;
}

TEST(SemanticTokens, StubGlobalsAndTheFlavorRuleOfDeprecation) {
  const std::string source = "local f = CreateFrame(\"Frame\")\n";
  const QuerySnippet s = analyze_snippet(source, testing::annotation_store());
  const std::vector<std::string> got = describe(s, semantic_tokens(s.file, *s.tree));
  EXPECT_EQ(got, std::vector<std::string>{"CreateFrame function+lib"});
}

// A deprecated stub function called under each fallback flavor set: the mark stays only where
// the file's flavors no longer have the function in a classic flavor.
TEST(SemanticTokens, StubDeprecationFollowsTheFlavors) {
  testing::TestStoreBuilder b;
  Function old;
  old.deprecated = true;
  old.flavors = core::FlavorSet::classic();
  const FunctionIndex f = b.function(old);
  const SymbolIndex api = b.global("OldApi", {core::ValueType::function(f)});
  b.fields().stub_functions_end = f.position() + 1;
  b.fields().stub_symbols_end = api.position() + 1;
  const StoreRef store = b.build();
  struct Case {
    core::FlavorSet flavors;
    std::string token;
  };
  const std::vector<Case> cases = {
      {core::FlavorSet{}, "OldApi function+lib+deprecated"},
      {core::FlavorSet::classic(), "OldApi function+lib"},
      {core::FlavorSet::retail(), "OldApi function+lib+deprecated"},
  };
  for (const Case& c : cases) {
    ir::AnalysisOptions options;
    options.file_flavors = c.flavors;
    options.flavors = c.flavors;
    const QuerySnippet s = analyze_snippet("OldApi()\n", store, options);
    EXPECT_EQ(describe(s, semantic_tokens(s.file, *s.tree)), std::vector<std::string>{c.token});
  }
}

constexpr const char* kEnv =
    "---@class Env\n---@field x number\n---@field go fun()\n"
    "---@param code expression<Env, boolean>\nlocal function run(code) end\n";

TEST(SemanticTokens, EmbeddedStrings) {
  const std::string source = std::string(kEnv) + "run(\"x and go or nil + 1 and y\")\n";
  const QuerySnippet s = analyze_snippet(source);
  const std::vector<SemanticToken> tokens = semantic_tokens(s.file, *s.tree);
  std::vector<std::string> got = describe(s, tokens);
  // `y` is no field of Env: no token.
  EXPECT_EQ(got, (std::vector<std::string>{"run function", "run function", "x variable", "and keyword", "go function", "or keyword",
                                           "nil builtinConstant", "+ operator", "1 number", "and keyword"}));
}

TEST(SemanticTokens, EmbeddedTokensStayOnTheirSourceText) {
  // The escapes' letters parse as names no environment field has; the rest lands on its
  // own source text, inside the literal.
  const std::string call = "run(\"x\\n\\n + x\\t\")\n";
  const std::string source = std::string(kEnv) + call;
  const QuerySnippet s = analyze_snippet(source);
  const std::vector<SemanticToken> tokens = semantic_tokens(s.file, *s.tree);
  const std::uint32_t literal = static_cast<std::uint32_t>(source.size() - call.size() + 4);
  std::vector<std::string> embedded;
  for (const SemanticToken& t : tokens) {
    if (t.start < literal) continue;
    EXPECT_LE(t.start + t.length, literal + call.size() - 7);
    embedded.push_back(std::string(source.substr(t.start, t.length)) + "@" + std::to_string(t.start - literal));
  }
  EXPECT_EQ(embedded, (std::vector<std::string>{"x@1", "+@7", "x@9"}));
}

// Sorted and never overlapping; the range answer equals the full list filtered by start.
void expect_range_answers_agree(const QuerySnippet& s, const std::string& label) {
  const std::vector<SemanticToken> full = semantic_tokens(s.file, *s.tree);
  for (std::size_t i = 1; i < full.size(); ++i)
    ASSERT_LE(full[i - 1].start + full[i - 1].length, full[i].start) << label << " token " << i;
  const auto size = static_cast<std::uint32_t>(s.tree->source().size());
  std::mt19937 random(size);
  std::uniform_int_distribution<std::uint32_t> at(0, size + 2);
  for (int round = 0; round < 40; ++round) {
    std::uint32_t a = at(random), b = at(random);
    if (round % 8 == 0) std::swap(a, b);  // reversed ranges give nothing
    std::vector<SemanticToken> expected;
    for (const SemanticToken& t : full)
      if (t.start >= a && t.start < b) expected.push_back(t);
    ASSERT_EQ(semantic_tokens_in_range(s.file, *s.tree, a, b), expected) << label << " [" << a << ", " << b << ")";
  }
}

TEST(SemanticTokens, RangeFormMatchesTheFullListOnEveryFixture) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVANE_FIXTURES_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("<|>") != std::string::npos) continue;
    expect_range_answers_agree(analyze_snippet(text.str()), entry.path().string());
    ++files;
  }
  EXPECT_GT(files, 10u);
  expect_range_answers_agree(analyze_snippet(std::string(kEnv) + "run(\"x and go\")\nlocal function f() end\nf()\n"),
                             "embedded");
}

TEST(SemanticTokens, RangeFormMatchesTheFullListOnGeneratedModules) {
  // The benchmarks' cross-file modules: classes, methods, namespace tables, game-API calls
  // and now and then a syntax error.
  bench::AddonFolderShape shape;
  shape.modules = 6;
  shape.min_lines = 150;
  shape.max_lines = 400;
  shape.cross_file = true;
  shape.syntax_error_every = 3;
  for (std::size_t i = 0; i < shape.modules; ++i)
    expect_range_answers_agree(analyze_snippet(bench::addon_module_text(shape, i)), "module " + std::to_string(i));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
