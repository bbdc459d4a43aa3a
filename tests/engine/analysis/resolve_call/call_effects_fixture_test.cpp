// The deferred call-effects pass over the records the IR build leaves for short
// annotated sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/resolve/resolve_fixture.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "table_ids_check.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using testing::table_ids_available;

// Literal table to its linked class names, after one run of the pass.
std::vector<std::pair<TableIndex, std::vector<std::string>>> linked_names(std::string_view source) {
  testing::Resolved built = testing::build_only(source);
  AnalysisContext& ctx = built.ctx;
  // build_only leaves the deferred records unprocessed, so the pass is run here, once, before its
  // links are read.
  resolve_deferred_call_effects(ctx);
  std::vector<std::pair<TableIndex, std::vector<std::string>>> out;
  for (const auto& [literal, classes] : ctx.calls.table_literal_classes) {
    std::vector<std::string> names;
    // A linked table need not have a name; "?" keeps it visible in the expected lists instead of
    // dropping it.
    for (TableIndex c : classes) names.push_back(ctx.table(c).name.value_or("?"));
    out.emplace_back(literal, std::move(names));
  }
  // Sorting by table id makes the order independent of how the map iterates, so each expected list
  // can be written as a fixed sequence.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Drops the table ids, so the cases depend on the order of the literals but not on their numbers.
std::vector<std::vector<std::string>> names_only(std::string_view source) {
  std::vector<std::vector<std::string>> out;
  for (auto& [literal, names] : linked_names(source)) out.push_back(std::move(names));
  return out;
}

TEST(CallEffectsFixtures, AnnotatedSourcesLinkTheirLiterals) {
  // Without collected table ids the links cannot be checked, so the test is skipped rather than
  // failed.
  if (!table_ids_available()) GTEST_SKIP() << "collect_table_ids answers no ids yet";
  const std::string classes =
      "---@class Point\n---@field x number\n"
      "---@class Label\n---@field text string\n";
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::vector<std::string>> expected;
  };
  // Each inner list stands for one linked literal, and a literal without a link has no entry,
  // hence the empty list for the untyped local. In the map case the outer literal links to the
  // unnamed map type and the stored one to Point. In the last case only the stored literal is
  // listed, not the one that declares Box.
  const std::vector<Case> cases = {
      {"typed local", "---@type Point\nlocal p = { x = 1 }\n", {{"Point"}}},
      {"typed local or nil", "---@type Point|nil\nlocal p = { x = 1 }\n", {{"Point"}}},
      {"intersection", "---@type Point & Label\nlocal p = { x = 1, text = '' }\n", {{"Point", "Label"}}},
      {"reassigned", "---@type Point\nlocal p = { x = 1 }\np = { x = 2 }\n", {{"Point"}, {"Point"}}},
      {"untyped local", "local p = { x = 1 }\n", {}},
      {"store into a declared map", "---@type table<string, Point>\nlocal byName = {}\nlocal function put(k) byName[k] = { x = 1 } end\n",
       {{"?"}, {"Point"}}},
      {"field of a declared type", "---@class Box\n---@field at Point\nlocal box = {}\nbox.at = { x = 1 }\n",
       {{"Point"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names_only(classes + c.source), c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
