// Inlay hints over a byte range: every family with its switch, the skip rules, placement,
// ordering, bad ranges, and the pruned walk against the full one.
#include "engine/analysis/queries/inlay_hints.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "platform/guard.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// The source with each hint written in at its offset: a type hint as [label], a
// parameter-name hint as <label>, padding as "_" on its side.
std::string render(std::string_view source, const std::vector<InlayHintItem>& hints) {
  std::string out;
  std::size_t at = 0;
  for (const InlayHintItem& hint : hints) {
    if (hint.offset < at || hint.offset > source.size()) return "bad offset " + std::to_string(hint.offset);
    out.append(source.substr(at, hint.offset - at));
    at = hint.offset;
    out += hint.is_type ? '[' : '<';
    if (hint.padding_left) out += '_';
    out += hint.label;
    if (hint.padding_right) out += '_';
    out += hint.is_type ? ']' : '>';
  }
  out.append(source.substr(at));
  return out;
}

std::string hinted(const QuerySnippet& s, const InlayHintSettings& settings) {
  const auto end = static_cast<TextSize>(s.tree->source().size());
  return render(s.tree->source(), inlay_hints_in_range(s.file, *s.tree, 0, end, settings));
}

InlayHintSettings only(bool InlayHintSettings::*on) {
  InlayHintSettings settings{false, false, false, false, false, false};
  settings.*on = true;
  return settings;
}

class InlayHintsTest : public ::testing::Test {
 protected:
  void SetUp() override { QueryContext::install(QueryContext{}); }
  void TearDown() override { QueryContext::install(QueryContext{}); }
};

struct HintCase {
  const char* name;
  const char* snippet;
  const char* expected;
};

void check_cases(std::span<const HintCase> cases, const InlayHintSettings& settings) {
  for (const HintCase& c : cases) {
    const QuerySnippet s = analyze_snippet(c.snippet);
    EXPECT_EQ(hinted(s, settings), c.expected) << c.name;
    EXPECT_FALSE(QueryContext::current().secret_context) << c.name;
  }
}

TEST_F(InlayHintsTest, LocalVariableTypes) {
  const HintCase cases[] = {
      {"call returning a string", "local function f() return \"a\" end\nlocal s = f()\n",
       "local function f() return \"a\" end\nlocal s[_: string] = f()\n"},
      {"function literal", "local g = function() end\n", "local g = function() end\n"},
      {"underscore", "local function f() return \"a\" end\nlocal _ = f()\n",
       "local function f() return \"a\" end\nlocal _ = f()\n"},
      {"declared type", "local function f() return \"a\" end\n---@type string\nlocal d = f()\n",
       "local function f() return \"a\" end\n---@type string\nlocal d = f()\n"},
      {"generic class instance",
       "---@class Box<T>\n---@field value T\nlocal Box = {}\n---@generic T\n---@param v T\n---@return Box<T>\n"
       "function Box.new(v) end\nlocal b = Box.new(1)\n",
       "---@class Box<T>\n---@field value T\nlocal Box[_: Box] = {}\n---@generic T\n---@param v T\n---@return Box<T>\n"
       "function Box.new(v) end\nlocal b[_: Box<number>] = Box.new(1)\n"},
      {"nil and any", "local n = nil\n---@param x any\nlocal function f(x) local y = x end\n",
       "local n = nil\n---@param x any\nlocal function f(x) local y = x end\n"},
  };
  check_cases(cases, only(&InlayHintSettings::variable_types));
}

TEST_F(InlayHintsTest, ParameterNames) {
  const HintCase cases[] = {
      {"name equal to the parameter", "local function add(n, m) end\nlocal n = 1\nadd(n, n + 1)\n",
       "local function add(n, m) end\nlocal n = 1\nadd(n, <m:_>n + 1)\n"},
      {"vararg", "local function v(...) end\nv(1, 2)\n", "local function v(...) end\nv(1, 2)\n"},
      {"method self", "local o = {}\nfunction o:m(x) end\no:m(1)\no.m(o, 2)\n",
       "local o = {}\nfunction o:m(x) end\no:m(<x:_>1)\no.m(o, <x:_>2)\n"},
      {"spread over three parameters",
       "local function three(a, b, c) end\nlocal function pair() return 1, 2 end\nthree(1, pair())\n",
       "local function three(a, b, c) end\nlocal function pair() return 1, 2 end\nthree(<a:_>1, pair())\n"},
      {"last of two parameters",
       "local function two(a, b) end\nlocal function pair() return 1, 2 end\ntwo(1, pair())\n",
       "local function two(a, b) end\nlocal function pair() return 1, 2 end\ntwo(<a:_>1, <b:_>pair())\n"},
      // Each result of the call is an expression of its own with the call's range.
      {"one call with two results", "local function pick(n) return n, n end\nlocal a, b = pick(1)\n",
       "local function pick(n) return n, n end\nlocal a, b = pick(<n:_>1)\n"},
      {"vararg argument spreads", "local function three(a, b, c) end\nlocal function w(...) three(1, ...) end\n",
       "local function three(a, b, c) end\nlocal function w(...) three(<a:_>1, ...) end\n"},
  };
  check_cases(cases, only(&InlayHintSettings::parameter_names));
}

TEST_F(InlayHintsTest, ForInVariables) {
  const HintCase cases[] = {
      {"ipairs", "for i, v in ipairs({ \"a\" }) do end\n",
       "for i[_: number], v[_: string] in ipairs({ \"a\" }) do end\n"},
      {"underscore", "for _, v in ipairs({ \"a\" }) do end\n", "for _, v[_: string] in ipairs({ \"a\" }) do end\n"},
      {"an iterator of nothing", "local function it() return nil end\nfor x in it do end\n",
       "local function it() return nil end\nfor x[_: never] in it do end\n"},
  };
  check_cases(cases, only(&InlayHintSettings::for_variable_types));
}

TEST_F(InlayHintsTest, ParameterTypes) {
  const HintCase cases[] = {
      {"inferred from its use", "local function f(x) return x + 1 end\n",
       "local function f(x[: number]) return x + 1 end\n"},
      {"colon method", "local o = {}\nfunction o:m(x) return x + 1 end\n",
       "local o = {}\nfunction o:m(x[: number]) return x + 1 end\n"},
      {"explicit self", "local o = {}\nfunction o.m(self, x) return x * 2 end\n",
       "local o = {}\nfunction o.m(self, x[: number]) return x * 2 end\n"},
      {"annotated", "---@param x number\nlocal function f(x) return x + 1 end\n",
       "---@param x number\nlocal function f(x) return x + 1 end\n"},
      {"no type known", "local function f(x) end\n", "local function f(x) end\n"},
      {"vararg with a param line", "---@param ... string\nlocal function f(...) end\n",
       "---@param ... string\nlocal function f(...) end\n"},
  };
  check_cases(cases, only(&InlayHintSettings::parameter_types));
}

// A vararg annotation that came from elsewhere than the function's own doc comment (as
// contextual typing copies one onto a callback literal) is hinted; one of its own is not.
TEST_F(InlayHintsTest, VarargAnnotationHintedUnlessTheFunctionDocumentsIt) {
  QuerySnippet s = analyze_snippet("local function f(...) end\n");
  ASSERT_EQ(s.file.functions.size(), 1u);
  s.file.functions[0].vararg_annotation = annotations::AnnotationType::simple("string");
  const InlayHintSettings settings = only(&InlayHintSettings::parameter_types);
  EXPECT_EQ(hinted(s, settings), "local function f(...[: string]) end\n");
  s.file.ir.annotated_vararg_functions.insert(FunctionIndex(0));
  EXPECT_EQ(hinted(s, settings), "local function f(...) end\n");
}

TEST_F(InlayHintsTest, FunctionReturnTypes) {
  const HintCase cases[] = {
      {"inferred", "local function r() return 1 end\n", "local function r()[_-> number] return 1 end\n"},
      {"annotated", "---@return number\nlocal function r() return 1 end\n",
       "---@return number\nlocal function r() return 1 end\n"},
      {"no return", "local function r() end\n", "local function r() end\n"},
      {"function literal, no \"?\" test", "local t = { f = function(a) return a, \"x\" end }\n",
       "local t = { f = function(a)[_-> ?, string] return a, \"x\" end }\n"},
  };
  check_cases(cases, only(&InlayHintSettings::function_return_types));
}

TEST_F(InlayHintsTest, ChainedCallResults) {
  const HintCase cases[] = {
      {"indexed with a dot", "local function mk() return { x = 1 } end\nlocal y = mk().x\n",
       "local function mk() return { x = 1 } end\nlocal y = mk()[: table].x\n"},
      {"not indexed", "local function mk() return { x = 1 } end\nlocal y = mk()\n",
       "local function mk() return { x = 1 } end\nlocal y = mk()\n"},
  };
  check_cases(cases, only(&InlayHintSettings::chained_return_types));
}

constexpr const char* kMixed =
    "local function inc(n) return n + 1 end\n"
    "local total = inc(1)\n"
    "for i, v in ipairs({ \"a\" }) do\n"
    "  local len = inc(i)\n"
    "end\n";

TEST_F(InlayHintsTest, EveryFamilyInOffsetOrder) {
  const QuerySnippet s = analyze_snippet(kMixed);
  InlayHintSettings all{true, true, true, true, true, true};
  EXPECT_EQ(hinted(s, all),
            "local function inc(n[: number])[_-> number] return n + 1 end\n"
            "local total[_: number] = inc(<n:_>1)\n"
            "for i[_: number], v[_: string] in ipairs({ \"a\" }) do\n"
            "  local len[_: number] = inc(<n:_>i)\n"
            "end\n");
  const InlayHintSettings none{false, false, false, false, false, false};
  EXPECT_EQ(hinted(s, none), kMixed);
}

TEST_F(InlayHintsTest, RangeSelectsTheNodesItMeets) {
  const QuerySnippet s = analyze_snippet(kMixed);
  const std::string_view source = s.tree->source();
  const auto second_line = static_cast<TextSize>(source.find("local total"));
  const auto line_end = static_cast<TextSize>(source.find('\n', second_line));
  const InlayHintSettings defaults;
  EXPECT_EQ(render(source, inlay_hints_in_range(s.file, *s.tree, second_line, line_end, defaults)),
            "local function inc(n) return n + 1 end\n"
            "local total[_: number] = inc(<n:_>1)\n"
            "for i, v in ipairs({ \"a\" }) do\n"
            "  local len = inc(i)\n"
            "end\n");
  // A range end that only touches a node's start still meets it (both bounds are inclusive).
  EXPECT_FALSE(inlay_hints_in_range(s.file, *s.tree, 0, second_line, defaults).empty());
  // Past the text, reversed, and reversed across hinted code: nothing.
  const auto size = static_cast<TextSize>(source.size());
  EXPECT_TRUE(inlay_hints_in_range(s.file, *s.tree, size + 10, size + 20, defaults).empty());
  EXPECT_TRUE(inlay_hints_in_range(s.file, *s.tree, line_end, second_line, defaults).empty());
  EXPECT_TRUE(inlay_hints_in_range(s.file, *s.tree, size, 0, defaults).empty());
}

TEST_F(InlayHintsTest, BrokenAndEmptyFilesGiveWhatTheyCan) {
  const InlayHintSettings all{true, true, true, true, true, true};
  for (const char* text : {"", "local x = (\n", "local function f(a, b\nf(1, 2)\n", "for in do end end\n"}) {
    const QuerySnippet s = analyze_snippet(text);
    // No stop and no hint outside the text.
    for (const InlayHintItem& hint : inlay_hints_in_range(s.file, *s.tree, 0, 1000, all))
      EXPECT_LE(hint.offset, s.tree->source().size()) << text;
  }
}

// Passing over subtrees outside the range gives what the walk over every node gives.
TEST_F(InlayHintsTest, PrunedWalkAgreesWithTheFullWalk) {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    text += "local function f" + n + "(a, b)\n  local s" + n + " = a + b\n";
    text += "  for k, v in pairs({ x = " + n + " }) do local w = v * 2 end\n";
    text += "  return s" + n + "\nend\nlocal r" + n + " = f" + n + "(" + n + ", 2)\n";
  }
  const QuerySnippet s = analyze_snippet(text);
  const InlayHintSettings all{true, true, true, true, true, true};
  const auto size = static_cast<TextSize>(text.size());
  std::size_t compared = 0;
  for (TextSize start = 0; start <= size; start += 37) {
    for (const TextSize width : {TextSize(0), TextSize(1), TextSize(25), TextSize(140), size}) {
      const TextSize end = start + width;
      const std::vector<InlayHintItem> pruned = inlay_hints_in_range(s.file, *s.tree, start, end, all);
      EXPECT_EQ(pruned, inlay_hints_in_range_full_walk(s.file, *s.tree, start, end, all)) << start << ".." << end;
      compared += pruned.size();
    }
  }
  EXPECT_GT(compared, 0u);
}

// The caller's record is back after the query, also when the query stops midway.
TEST_F(InlayHintsTest, CallerRecordIsBackAfterAStop) {
  QuerySnippet s = analyze_snippet("local function f() return \"a\" end\nlocal s = f()\nlocal t = f()\n");
  QueryContext caller;
  caller.secrets_ruled_out = true;
  caller.call_site = CallSite{std::nullopt, FunctionIndex(0), 3, false};
  const QueryContextGuard restore(QueryContext::swap(caller));
  EXPECT_EQ(hinted(s, InlayHintSettings{}),
            "local function f() return \"a\" end\nlocal s[_: string] = f()\nlocal t[_: string] = f()\n");
  EXPECT_TRUE(secrets_ruled_out());
  EXPECT_EQ(QueryContext::current().call_site, caller.call_site);

  // A type naming a table the analysis does not have stops the query while a hint's record is in.
  const auto t_name = static_cast<TextSize>(s.tree->source().find("t ="));
  const std::optional<NameAtOffset> t = symbol_at_offset(s.file, *s.tree, t_name);
  ASSERT_TRUE(t);
  s.file.symbols[t->symbol.value()].versions.front().resolved = core::ValueType::table(TableIndex(1u << 20));
  const auto result = platform::run_guarded("hints", [&] {
    return inlay_hints_in_range(s.file, *s.tree, 0, 1000, InlayHintSettings{});
  });
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(secrets_ruled_out());
  EXPECT_EQ(QueryContext::current().call_site, caller.call_site);
}

// Against the game-API store: names and types of the stub functions.
TEST_F(InlayHintsTest, GameApiCalls) {
  const QuerySnippet s =
      analyze_snippet("local f = CreateFrame(\"Frame\")\nf:SetSize(10, 20)\n", testing::annotation_store());
  // CreateFrame's frame type is not an argument call resolution checks: no name hint there.
  EXPECT_EQ(hinted(s, InlayHintSettings{}),
            "local f[_: Frame] = CreateFrame(\"Frame\")\nf:SetSize(<x:_>10, <y:_>20)\n");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
