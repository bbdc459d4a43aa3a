// One annotation-declaration scan per runner pass: shared inside the pass, for its tree only.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvane::engine::diagnostics
