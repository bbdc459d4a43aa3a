// The stub listing: which globals it lists, their texts, and its order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "doc/stub_globals.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::doc {
namespace {

using namespace engine::analysis::model;
using core::ValueType;
using engine::analysis::testing::TestStoreBuilder;
using Listing = std::vector<std::pair<std::string, std::string>>;

TEST(StubGlobals, SortedByNameThenTextWithUnknownTypesAsQuestionMarks) {
  TestStoreBuilder b;
  b.global("print", {ValueType::any(), ValueType::function()});  // the last version counts
  b.global("UIParent", {ValueType::table()});
  b.framexml_global("UIParent", {ValueType::any()});           // listed twice
  b.global("Untyped", {});                                     // no version
  const SymbolIndex unresolved = b.global("Unresolved");
  b.symbol_at(unresolved).versions[0].resolved.reset();
  b.global("_VERSION", {ValueType::string()});
  PreResolvedGlobals store = b.build_value();
  // Entries that name no global, or point at a file's own symbol, are not listed.
  store.scope0_symbols.emplace(SymbolName::file_return(), SymbolIndex::global(1));
  store.scope0_symbols.emplace(SymbolName::name("local"), SymbolIndex(1));

  EXPECT_EQ(list_stub_globals(store), (Listing{{"UIParent", "any"},
                                               {"UIParent", "table"},
                                               {"Unresolved", "?"},
                                               {"Untyped", "?"},
                                               {"_G", "table"},
                                               {"_VERSION", "string"},
                                               {"print", "function"}}));
}

TEST(StubGlobals, EmptyMapsListNothing) {
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  store.scope0_symbols.clear();
  EXPECT_EQ(list_stub_globals(store), Listing{});
}

}  // namespace
}  // namespace orvane::doc
