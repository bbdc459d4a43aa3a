// Widening changed names over the workspace's and the stubs' referrers.
#include "workspace/rebuild/affected_names.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_index_build.hpp"
#include "syntax/parser.hpp"

namespace orvane::workspace {
namespace {

using NameSet = std::set<std::string>;

// Widens a set of changed names with expand_affected_names, over relations written by hand in one
// test and collected from scanned Lua text in the other. The walk follows workspace and stub
// referrers together until no new name turns up, which is why cycles end. The changed names
// themselves are part of the result, even unknown ones.
TEST(AffectedNames, WidensOverBothRelationsAndEndsOnCycles) {
  // Maps a name to those that refer to it. From A the walk reaches B, then C, and both lead back
  // to A.
  NameReferrers dependents{{"A", {"B"}}, {"B", {"C", "A"}}, {"C", {"A"}}, {"Lone", {}}};
  // Meets the workspace relation at C, so starting from A the walk has to change relation midway
  // and then take two stub steps.
  engine::annotations::ReferencedBy stub_graph{{"C", {"StubUser"}}, {"StubUser", {"StubUser2"}}};
  auto stubs = engine::annotations::build_referrers(stub_graph);
  const engine::annotations::Referrers none;

  struct Case {
    const char* what;
    NameSet changed;
    const engine::annotations::Referrers* stub;
    NameSet expected;
  };
  const Case cases[] = {
      {"cycle through the workspace", {"A"}, &none, {"A", "B", "C"}},
      {"cycle reaches the stubs", {"A"}, &stubs, {"A", "B", "C", "StubUser", "StubUser2"}},
      {"nobody depends on it", {"Lone"}, &stubs, {"Lone"}},
      {"unknown name", {"Nowhere"}, &stubs, {"Nowhere"}},
      {"empty", {}, &stubs, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_affected_names(c.changed, dependents, *c.stub), c.expected) << c.what;
}

TEST(AffectedNames, ReferrersComeFromClassesAliasesAndGlobals) {
  const std::string text =
      "---@class Shape\n---@field origin Point\nlocal S = {}\n"
      "---@alias PointOrNil Point|nil\nlocal a\n"
      "---@param p Point\nfunction Move(p) end\n"
      "---@class Point\n---@field next Point\nlocal P = {}\n";
  auto tree = syntax::parser::parse(text);
  auto index = engine::annotations::scan_file_annotation_declarations(tree, 0);
  auto globals = engine::annotations::scan_globals(tree, 0, std::nullopt, false, false, {}).globals;
  // These pointers lead into index.aliases, so index must stay alive and unchanged until the
  // referrers are collected.
  std::vector<const engine::annotations::AliasDeclaration*> aliases;
  for (const auto& a : index.aliases) aliases.push_back(&a);
  auto referrers = collect_name_referrers(index.classes, aliases, globals);
  // `Point` mentions itself and is not its own referrer.
  EXPECT_EQ(referrers["Point"], (std::unordered_set<std::string>{"Shape", "PointOrNil", "Move"}));
  EXPECT_EQ(expand_affected_names({"Point"}, referrers, {}), (NameSet{"Point", "Shape", "PointOrNil", "Move"}));
}

}  // namespace
}  // namespace orvane::workspace
