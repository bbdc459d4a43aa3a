// The global scan's shared state: doc-comment blocks read once per statement and answered again
// in any order the phases ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/scan_fixture.hpp"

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

}  // namespace
}  // namespace orvane::engine::annotations
