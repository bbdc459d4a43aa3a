// Code lenses through the real pipeline: usage targets of top-level functions and methods,
// implementation counts (a store class counted once) and overrides of ancestor members.
#include "engine/analysis/queries/code_lens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

constexpr const char* kClasses =
    "---@class Base\nlocal Base = {}\nfunction Base:update() end\n"
    "---@class Mid : Base\nlocal Mid = {}\n"
    "---@class Child : Mid\nlocal Child = {}\nfunction Child:update() end\nfunction Child:other() end\n"
    "local function helper() end\nlocal alias = helper\n";

TEST(CodeLensTargets, FunctionsAndMethodsOncePerStart) {
  const QuerySnippet s = analyze_snippet(kClasses);
  std::vector<std::string> got;
  for (const CodeLensTarget& t : code_lens_targets(s.file, *s.tree)) {
    EXPECT_EQ(s.tree->source().substr(t.name_offset, t.name.size()), t.name) << "the name token at name_offset";
    EXPECT_LE(t.start, t.name_offset);
    got.push_back(t.name);
  }
  // `alias` holds helper's function but its name is outside helper's definition.
  EXPECT_EQ(got, (std::vector<std::string>{"update", "update", "other", "helper"}));
}

TEST(CodeLenses, ImplementationsAndOverrides) {
  const QuerySnippet s = analyze_snippet(kClasses);
  std::vector<std::string> got;
  for (const CodeLensInfo& lens : code_lenses(s.file)) {
    if (const auto* impl = std::get_if<CodeLensInfo::ClassImplementations>(&lens.lens)) {
      got.push_back(impl->class_name + " " + std::to_string(impl->count));
    } else {
      const auto& over = std::get<CodeLensInfo::MethodOverride>(lens.lens);
      got.push_back("override " + over.class_name + " " + std::to_string(over.locations.size()));
    }
  }
  // Child:update overrides Base's through Mid; Child:other overrides nothing.
  EXPECT_EQ(got, (std::vector<std::string>{"Base 1", "Mid 1", "Child 0", "override Base 1"}));
}

TEST(CodeLenses, AStoreClassIsCountedOnce) {
  testing::TestStoreBuilder b;
  const TableIndex root = b.class_table("Root");
  TableInfo leaf;
  leaf.parents.push_back(root);
  b.class_table("Leaf", leaf);
  const QuerySnippet s = analyze_snippet("---@class Root\nlocal Root = {}\n", b.build());
  const std::vector<CodeLensInfo> lenses = code_lenses(s.file);
  ASSERT_EQ(lenses.size(), 1u);
  const auto* impl = std::get_if<CodeLensInfo::ClassImplementations>(&lenses.front().lens);
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->class_name, "Root");
  EXPECT_EQ(impl->count, 1u) << "the store's Leaf derives from Root once";
}

std::vector<std::string> lens_lines(const FileAnalysis& file) {
  std::vector<std::string> got;
  for (const CodeLensInfo& lens : code_lenses(file)) {
    if (const auto* impl = std::get_if<CodeLensInfo::ClassImplementations>(&lens.lens)) {
      got.push_back(impl->class_name + " " + std::to_string(impl->count));
    } else {
      got.push_back("override " + std::get<CodeLensInfo::MethodOverride>(lens.lens).class_name);
    }
  }
  return got;
}

TEST(CodeLenses, StoreClassesAgainstTheFilesOwnDeclarations) {
  // Root has two store children; the file redeclares one of them (it keeps the store's
  // parent), adds a child of its own, and overrides a store class's method.
  testing::TestStoreBuilder b;
  const TableIndex root = b.class_table("Root");
  TableInfo leaf;
  leaf.parents.push_back(root);
  b.class_table("Leaf", leaf);
  TableInfo other;
  other.parents.push_back(root);
  b.class_table("Other", other);
  TableInfo base;
  FieldInfo update;
  update.ty = core::ValueType::function(b.function());
  base.fields.insert_or_assign("update", std::move(update));
  b.class_table("Base", base);
  const StoreRef store = b.build();
  const char* text =
      "---@class Root\nlocal Root = {}\n"
      "---@class Leaf\nlocal Leaf = {}\n"
      "---@class Twig : Root\nlocal Twig = {}\n"
      "---@class Kid : Base\nlocal Kid = {}\nfunction Kid:update() end\n";
  const QuerySnippet s = analyze_snippet(text, store);
  const std::vector<std::string> expected{"Root 3", "Leaf 0", "Twig 0", "Kid 0", "override Base"};
  EXPECT_EQ(lens_lines(s.file), expected) << "Leaf (counted once, as the file's), Other and Twig";
  EXPECT_TRUE(s.file.store().class_lens_members.is_set()) << "the store half is kept with the store";
  EXPECT_EQ(lens_lines(s.file), expected) << "the kept store half answers the same";
  // A second file over the same store reuses it, with its own declarations applied.
  const QuerySnippet plain = analyze_snippet("---@class Root\nlocal Root = {}\n", store);
  EXPECT_EQ(lens_lines(plain.file), (std::vector<std::string>{"Root 2"}));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
