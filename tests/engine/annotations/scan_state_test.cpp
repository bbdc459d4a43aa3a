// The global scan's shared state: doc-comment blocks read once per statement and answered again
// in any order the phases ask.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/annotations/nested_walk.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/statement_annotations.hpp"

namespace orvane::engine::annotations {
namespace {

// What a block says, in one line, so a wrong statement's block shows in the message.
std::string block_text(const AnnotationBlock& block) {
  std::string out = block.type_name.value_or("-");
  out += block.declared_type ? " typed" : " untyped";
  return out;
}

TEST(ScanStateAnnotationBlock, AnswersEachStatementInAnyOrder) {
  constexpr const char* kSource =
      "---@class Alpha\n"
      "local a = {}\n"
      "local b = 1\n"
      "-- plain remark\n"
      "---@type number\n"
      "local c = 2\n"
      "b = 3 -- behind, not above\n"
      "---@class Beta\n"
      "Beta = {}\n";
  // Fresh state (nothing asked yet) and the state the file-level phases leave behind.
  for (bool phases_ran : {false, true}) {
    SCOPED_TRACE(phases_ran ? "after the phases" : "fresh");
    testing::Lua lua(kSource);
    std::optional<std::filesystem::path> path = std::filesystem::path("addon/file.lua");
    GlobalCreators creators;
    ScanState state(lua.tree, lua.root(), path, false, creators);
    run_prepass(state);
    if (phases_ran) {
      run_local_declaration_pass(state);
      run_alias_pass(state);
      run_file_level_facts(state);
    }
    const std::vector<syntax::Statement>& statements = state.file_statements;
    ASSERT_EQ(statements.size(), 5u);
    const std::vector<std::string> expected = {"Alpha untyped", "- untyped", "- typed", "- untyped", "Beta untyped"};
    // Forward, backward, then each twice in a row: every answer is the statement's own block,
    // and a commented statement keeps one block for the whole scan.
    std::vector<std::size_t> order = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 2, 2, 0, 0, 4, 1, 1};
    std::vector<const AnnotationBlock*> first_seen(statements.size(), nullptr);
    for (std::size_t i : order) {
      const AnnotationBlock& block = state.annotation_block(statements[i].node());
      EXPECT_EQ(block_text(block), expected[i]) << "statement " << i;
      EXPECT_EQ(block_text(block), block_text(collect_annotation_block(statements[i].node()))) << "statement " << i;
      if (!first_seen[i]) first_seen[i] = &block;
      if (block.type_name) {
        EXPECT_EQ(&block, first_seen[i]) << "statement " << i;
      }
    }
  }
}

// The phases that read one kind of statement go through its index list instead of the whole
// statement list: each list must hold exactly the statements of its kind, in source order,
// those inside `if`, `do` and loop bodies included and none from function bodies.
TEST(ScanStateStatementKinds, IndexListsHoldEveryStatementOfTheirKind) {
  constexpr const char* kSource =
      "local a, b = 1\n"
      "function F() local inner = 1 end\n"
      "x, y = 1, 2\n"
      "if a then local c = 2; z = c; function T.m() end end\n"
      "do local function g() end end\n"
      "for i = 1, 2 do local d; w = d end\n"
      "print(a)\n"
      "local e\n";
  testing::Lua lua(kSource);
  std::optional<std::filesystem::path> path;
  GlobalCreators creators;
  ScanState state(lua.tree, lua.root(), path, false, creators);
  run_prepass(state);
  using K = syntax::Statement::Kind;
  auto of_kind = [&](K kind) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < state.file_statements.size(); ++i) {
      if (state.file_statements[i].kind() == kind) out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
  };
  EXPECT_EQ(state.local_statements, of_kind(K::LocalAssign));
  EXPECT_EQ(state.assign_statements, of_kind(K::Assign));
  EXPECT_EQ(state.function_statements, of_kind(K::FunctionDefinition));
  // a, c, d, e; x/y, z, w; F, T.m, g.
  EXPECT_EQ(state.local_statements.size(), 4u);
  EXPECT_EQ(state.assign_statements.size(), 3u);
  EXPECT_EQ(state.function_statements.size(), 3u);
}

// The nested walk takes the classes the local declaration pass read instead of reading the
// comments again: its map must be the one read from the comments alone, with or without that pass.
TEST(ScanStateStatementClasses, NestedWalkMapMatchesTheCommentReading) {
  constexpr const char* kSource =
      "---@class Frame\n"
      "local frame = CreateFrame('Frame')\n"
      "local inline = {} ---@class Inline\n"
      "local a, b = 1, 2 ---@class Pair\n"
      "local empty ---@class NoValue\n"
      "-- a remark only\n"
      "local plain = {}\n"
      "---@class Global\n"
      "Global = {}\n"
      "---@class Member\n"
      "ns.sub.Member = {}\n"
      "x, y = 1, 2 ---@class Two\n"
      "---@class Again\n"
      "local frame = {}\n"
      "plain = {} ---@class Later\n";
  for (bool local_pass : {false, true}) {
    SCOPED_TRACE(local_pass ? "after the local pass" : "without it");
    testing::Lua lua(kSource);
    std::optional<std::filesystem::path> path = std::filesystem::path("addon/file.lua");
    GlobalCreators creators;
    ScanState state(lua.tree, lua.root(), path, false, creators);
    run_prepass(state);
    if (local_pass) run_local_declaration_pass(state);
    NestedWalkSets sets(state);
    const AnnotatedClassNames& walked = sets.annotated_local_classes();
    const AnnotatedClassNames read = scan_block_annotations(state.file_statements);
    std::map<std::string, std::string> walked_sorted(walked.begin(), walked.end());
    std::map<std::string, std::string> read_sorted(read.begin(), read.end());
    EXPECT_EQ(walked_sorted, read_sorted);
    EXPECT_EQ(walked_sorted, (std::map<std::string, std::string>{{"Global", "Global"},
                                                                  {"Member", "Member"},
                                                                  {"frame", "Again"},
                                                                  {"inline", "Inline"},
                                                                  {"empty", "NoValue"},
                                                                  {"plain", "Later"}}));
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
