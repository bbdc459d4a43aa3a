// Call and type hierarchy items, incoming and outgoing calls, through the real pipeline.
#include "engine/analysis/queries/call_hierarchy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// Returns the byte offset of needle, where skip chooses a later occurrence: 0 is the first, 1 the
// second. A missing needle records a test failure, but the function still returns the cast value,
// so the calls that follow run with a meaningless offset.
TextSize hierarchy_offset(const QuerySnippet& s, const std::string& needle, std::size_t skip = 0) {
  std::size_t at = s.tree->source().find(needle);
  // Each step searches from at + 1, so overlapping matches count. The npos check has to stay,
  // because npos + 1 wraps to 0 and the search would start over from the top of the text.
  for (; skip > 0 && at != std::string::npos; --skip) at = s.tree->source().find(needle, at + 1);
  EXPECT_NE(at, std::string::npos) << needle;
  return static_cast<TextSize>(at);
}

// The tests look up text by its first occurrence, so a new line placed early in this source can
// move a needle to another token. Widget carries a class annotation and bag does not, which is
// what separates "Widget.make" from "?.go".
constexpr const char* kWidget =
    "---@class Widget\nlocal Widget = {}\n"
    "function Widget:run() end\n"
    "function Widget.make() end\n"
    "local w = Widget\n"
    "w:run()\n"
    "local function tick() end\n"
    "local plain = 1\n"
    "local bag = {}\nfunction bag.go() end\nbag.go()\n";

TEST(CallHierarchyItemAt, NamesByHowTheFunctionIsReached) {
  const QuerySnippet s = analyze_snippet(kWidget);
  struct Case {
    const char* needle;
    std::size_t skip;
    std::optional<std::string> name;
  };
  // The needles "run()\nlocal" and "go()\n" include what follows the parentheses so that they
  // match the calls. A plain "run()" would match the declaration first, since there " end" follows
  // it.
  const std::vector<Case> cases = {
      {"tick", 0, "tick"},            // a local function has no owner
      {"run()\nlocal", 0, "Widget:run"},  // a method reached through a variable holding the class
      {"make", 0, "Widget.make"},     // no self parameter: "."
      {"plain", 0, std::nullopt},     // never holds a function
      {"go()\n", 0, "?.go"},         // an owner table without a class name
  };
  for (const Case& c : cases) {
    const std::optional<CallItem> item = call_hierarchy_item_at(s.file, *s.tree, hierarchy_offset(s, c.needle, c.skip));
    // This must be an ASSERT: once both sides agree on having a value, a set item implies a set
    // c.name, and the dereference below is valid. Two empty sides pass and skip the name check.
    ASSERT_EQ(item.has_value(), c.name.has_value()) << c.needle;
    if (item) EXPECT_EQ(item->name, *c.name) << c.needle;
  }
}

TEST(CallHierarchyItemAt, OffsetsOutsideTheTextGiveNoItem) {
  const QuerySnippet s = analyze_snippet(kWidget);
  // 50 bytes past the end is a near miss. The next line uses the largest 32-bit value, and takes
  // the type query so that both entry points are covered.
  EXPECT_FALSE(call_hierarchy_item_at(s.file, *s.tree, static_cast<TextSize>(s.tree->source().size() + 50)));
  EXPECT_FALSE(type_hierarchy_item_at(s.file, *s.tree, 0xFFFFFFFFu));
}

// target is called once at file level, twice on one line in outer, and once in inner, which is
// nested in outer. inner is called by outer, and outer by nobody.
constexpr const char* kCalls =
    "local function target() end\n"
    "target()\n"
    "local function outer()\n"
    "  target() target()\n"
    "  local function inner() target() end\n"
    "  inner()\n"
    "end\n";

TEST(IncomingCallsInFile, CallersAreTheInnermostFunction) {
  const QuerySnippet s = analyze_snippet(kCalls);
  const auto target = call_hierarchy_item_at(s.file, *s.tree, hierarchy_offset(s, "target"));
  const auto outer = call_hierarchy_item_at(s.file, *s.tree, hierarchy_offset(s, "outer"));
  const auto inner = call_hierarchy_item_at(s.file, *s.tree, hierarchy_offset(s, "inner"));
  // The three items are dereferenced below, so a failed lookup has to end the test here.
  ASSERT_TRUE(target && outer && inner);
  const std::vector<IncomingCall> calls = incoming_calls_in_file(s.file, target->function);
  std::vector<std::optional<FunctionIndex>> callers;
  for (const IncomingCall& call : calls) {
    // The range is half open and covers the whole call with its parentheses, not just the name:
    // end - start is 8 for "target()".
    EXPECT_EQ(s.tree->source().substr(call.start, call.end - call.start), "target()");
    callers.push_back(call.caller);
  }
  // The order is that of the source. The file-level call has no caller, so it is nullopt; the two
  // calls on one line stay two entries; the call in inner belongs to inner alone and is not also
  // listed for outer.
  const std::vector<std::optional<FunctionIndex>> expected = {std::nullopt, outer->function, outer->function,
                                                              inner->function};
  EXPECT_EQ(callers, expected);
  // A function nobody calls.
  EXPECT_TRUE(incoming_calls_in_file(s.file, outer->function).empty());
}

TEST(OutgoingCallsOf, GroupsByCalleeInFirstCallOrder) {
  // helper is called before and after self:update(), so a grouping that only joined neighbouring
  // calls would give three entries instead of two.
  const QuerySnippet s = analyze_snippet(
      "---@class Widget\nlocal Widget = {}\nfunction Widget:update() end\n"
      "local function helper() end\n"
      "function Widget:draw()\n"
      "  helper()\n"
      "  self:update()\n"
      "  helper()\n"
      "  local function nested() helper() print() end\n"
      "end\n");
  const auto draw = call_hierarchy_item_at(s.file, *s.tree, hierarchy_offset(s, "draw"));
  ASSERT_TRUE(draw);
  EXPECT_EQ(draw->name, "Widget:draw");
  const std::vector<OutgoingCall> calls = outgoing_calls_of(s.file, draw->function);
  std::vector<std::string> got;
  // Each entry becomes the callee name and its number of call ranges, as in "helper x2". Comparing
  // the whole vector checks the order of the groups as well as their sizes.
  for (const OutgoingCall& call : calls) got.push_back(call.name + " x" + std::to_string(call.ranges.size()));
  // The nested function's calls are its own.
  EXPECT_EQ(got, (std::vector<std::string>{"helper x2", "Widget:update x1"}));
}

TEST(OutgoingCallsOf, AFunctionHeldByNoNameIsAnonymous) {
  // The inner function is called where it is written and is never stored in a variable or field,
  // so there is no name to report.
  const QuerySnippet s = analyze_snippet(
      "local function run()\n  (function() end)()\nend\n");
  const auto run = call_hierarchy_item_at(s.file, *s.tree, hierarchy_offset(s, "run"));
  ASSERT_TRUE(run);
  const std::vector<OutgoingCall> calls = outgoing_calls_of(s.file, run->function);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "(anonymous)");
}

TEST(TypeHierarchyItemAt, AnnotationWordsAndTheLastClassHeld) {
  const QuerySnippet s = analyze_snippet(
      "---@class Frame\nlocal Frame = {}\n"
      "---@class Other\nlocal Other = {}\n"
      "---@type Frame\nlocal f\n"
      "local v = Other\nv = Frame\n"
      "---@type Unknown\nlocal u\n");
  struct Case {
    const char* needle;
    std::size_t skip;
    std::optional<std::string> name;
  };
  // The search is case-sensitive, so "Frame\nlocal f" skips the class line, where "local Frame"
  // follows, and lands on the ---@type line. For v the answer is Frame although its declaration
  // assigns Other.
  const std::vector<Case> cases = {
      {"Frame\nlocal f", 0, "Frame"},  // a declared class in a ---@type comment
      {"v = Frame", 0, "Frame"},       // the last assignment decides
      {"Unknown", 0, std::nullopt},    // an undeclared word, on no variable
  };
  for (const Case& c : cases) {
    // Both sides are optionals and are compared as such, so a case without a result needs no
    // separate branch.
    EXPECT_EQ(type_hierarchy_item_at(s.file, *s.tree, hierarchy_offset(s, c.needle, c.skip)), c.name) << c.needle;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
