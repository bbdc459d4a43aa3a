// One annotation-declaration scan per runner pass: shared inside the pass, for its tree only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/table_members.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "engine/diagnostics/shared_declaration_scan.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(SharedDeclarationScan, OnePassSharesOneScanOfItsTreeOnly) {
  const syntax::SyntaxTree tree = syntax::parser::parse("---@class A\nlocal A = {}\n");
  const syntax::SyntaxTree other = syntax::parser::parse("---@class B\n---@class C\nlocal B = {}\n");
  const auto before = file_annotation_declarations(tree);
  {
    SharedDeclarationScan pass(tree);
    const auto first = file_annotation_declarations(tree);
    EXPECT_EQ(first, file_annotation_declarations(tree));
    EXPECT_NE(first, before);
    ASSERT_EQ(first->classes.size(), 1u);
    // Another tree read during the pass gets its own scan.
    EXPECT_EQ(file_annotation_declarations(other)->classes.size(), 2u);
    {
      SharedDeclarationScan inner(other);
      EXPECT_EQ(file_annotation_declarations(other), file_annotation_declarations(other));
    }
    EXPECT_EQ(first, file_annotation_declarations(tree));
  }
  EXPECT_NE(file_annotation_declarations(tree), file_annotation_declarations(tree));
}

// The prescan lowers field types out of its scan and adds an enum builder's members to it;
// the scan it leaves on the analysis for the rules is the one made, as a rule would make it.
TEST(SharedDeclarationScan, TheAnalysisKeepsTheScanAsMade) {
  analysis::testing::TestStoreBuilder store;
  store.fields().anchored_paths = {{"MakeEnum"}};
  const testing::AnalysedFixture fixture = testing::analyse_fixture(
      "---@class A\n---@field x number\n---@field y string?\nlocal A = {}\n"
      "---@enum Kind\nlocal Kind = MakeEnum(\"One\", \"Two\")\n",
      store);
  const annotations::FileAnnotationIndex fresh =
      annotations::scan_file_annotation_declarations(*fixture.tree, fixture.tree->root().index());
  ASSERT_TRUE(fixture.file.annotation_declarations);
  EXPECT_EQ(*fixture.file.annotation_declarations, fresh);
  // The fixture shows the fault: the prescan's own copy does change.
  ASSERT_EQ(fresh.classes.size(), 2u);
  annotations::ClassDeclaration built = fresh.classes[1];
  annotations::apply_enum_builder_members(built, store.fields().anchored_paths);
  EXPECT_NE(built, fresh.classes[1]);
}

// A runner pass over the analysis of its own tree reads the analysis's scan; over an equal
// tree that is not the analysis's, it scans that tree.
TEST(SharedDeclarationScan, TheRunnerTakesTheAnalysisScanOfItsOwnTreeOnly) {
  const testing::AnalysedFixture fixture =
      testing::analyse_fixture("---@class A\n---@field a any\n---@field b Missing\nlocal A = {}\n");
  const syntax::SyntaxTree copy = syntax::parser::parse(fixture.source);
  {
    SharedDeclarationScan pass(*fixture.tree, fixture.file.annotation_declarations);
    EXPECT_EQ(file_annotation_declarations(*fixture.tree), fixture.file.annotation_declarations);
  }
  {
    SharedDeclarationScan pass(copy, nullptr);
    const auto scanned = file_annotation_declarations(copy);
    EXPECT_NE(scanned, fixture.file.annotation_declarations);
    EXPECT_EQ(*scanned, *fixture.file.annotation_declarations);
  }
  // Run over the copy, the rules answer as over the analysis's own tree.
  const std::vector<std::string> own = testing::diagnostic_lines(fixture, run_diagnostics(fixture.file, *fixture.tree));
  EXPECT_FALSE(own.empty());
  EXPECT_EQ(testing::diagnostic_lines(fixture, run_diagnostics(fixture.file, copy)), own);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
