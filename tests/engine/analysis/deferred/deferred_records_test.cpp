// Key order, equality and hashing, and the field-harvest merge.
#include "engine/analysis/deferred/deferred_records.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace orvane::engine::analysis::deferred {
namespace {

// The keys go in shuffled, so the sort must place them by operator< alone. Both file keys come out
// ahead of the name keys although "c.lua" is greater than "b" as text, and among names a prefix
// comes first: "a", "ab", "abc", then "b".
TEST(DeferredKeyTest, FileKeysSortBeforeNameKeysAndNamesByBytes) {
  std::vector<DeferredKey> keys{DeferredKey::name("b"), DeferredKey::file("c.lua"), DeferredKey::name("a"),
                                DeferredKey::file("a.lua"), DeferredKey::name("abc"), DeferredKey::name("ab")};
  std::sort(keys.begin(), keys.end());
  std::vector<DeferredKey> want{DeferredKey::file("a.lua"), DeferredKey::file("c.lua"), DeferredKey::name("a"),
                                DeferredKey::name("ab"), DeferredKey::name("abc"), DeferredKey::name("b")};
  EXPECT_EQ(keys, want);
}

TEST(DeferredKeyTest, FilePathsCompareByComponents) {
  const DeferredKey slash = DeferredKey::file("addon/core/a.lua");
  const DeferredKey back = DeferredKey::file("addon\\core\\a.lua");
  EXPECT_EQ(slash, back);
  // Keys that compare equal have to hash alike, or a hashed container would search the wrong
  // bucket when the path is spelled with other separators.
  EXPECT_EQ(DeferredKeyHash{}(slash), DeferredKeyHash{}(back));
  EXPECT_EQ(slash <=> back, std::strong_ordering::equal);
  // A name key never equals a file key of the same text.
  EXPECT_NE(DeferredKey::file("a"), DeferredKey::name("a"));
  // A path that is a prefix of another, component-wise, sorts first.
  EXPECT_LT(DeferredKey::file("a/b"), DeferredKey::file("a/b/c"));
  // The set holds the slash spelling and is asked with the backslash one, so membership has to go
  // through key equality, not raw text.
  DeferredKeySet set{slash};
  EXPECT_TRUE(key_set_contains(set, back));
  EXPECT_FALSE(key_set_contains(DeferredKeySet{}, back));
}

TEST(FieldHarvestTest, MergeKeepsFirstSeenOrderFlagsAndDeclared) {
  FieldHarvest into;
  // The two type lists share number. Merging [string, number] into [number] appends just the new
  // string, which gives [number, string] and no second number.
  into.types = {ValueType::number()};
  into.declared = ValueType::string();
  into.nested_fields["m"].types = {ValueType::number()};
  FieldHarvest other;
  other.types = {ValueType::string(), ValueType::number()};
  other.indexed_value_types = {ValueType::boolean()};
  other.declared = ValueType::boolean();
  other.drop_nil = 1;
  other.has_indexed_writes = 1;
  other.nested_fields["m"].types = {ValueType::string()};
  other.nested_fields["n"].types = {ValueType::number()};
  other.nested_fields["n"].location.path = "b.lua";
  other.nested_fields["untyped"];  // no types: adds nothing, not even the name
  FieldHarvest::merge(into, other);
  EXPECT_EQ(into.types, (std::vector<ValueType>{ValueType::number(), ValueType::string()}));
  EXPECT_EQ(into.indexed_value_types, std::vector<ValueType>{ValueType::boolean()});
  // The target already had a declared type, so the boolean declared by the other harvest is
  // ignored.
  EXPECT_EQ(into.declared, ValueType::string());
  // A flag set on either side ends up set. is_write is 0 on both sides and so stays 0.
  EXPECT_EQ(into.drop_nil, 1);
  EXPECT_EQ(into.has_indexed_writes, 1);
  EXPECT_EQ(into.is_write, 0);
  EXPECT_EQ(into.nested_fields.at("m").types, (std::vector<ValueType>{ValueType::number(), ValueType::string()}));
  // The target had no "n", so the nested entry arrives whole, with its location as well as its
  // types.
  EXPECT_EQ(into.nested_fields.at("n").location.path, "b.lua");
  EXPECT_FALSE(into.nested_fields.contains("untyped"));
}

TEST(IterationResultsTest, FindsFileKeysByPathAndNameKeysByBytes) {
  IterationResults results;
  auto harvest = std::make_shared<const FileHarvest>();
  results.entries.emplace(DeferredKey::file("x/a.lua"), HarvestRef::of_file(harvest));
  results.entries.emplace(DeferredKey::name("T"), HarvestRef::of_fields(std::make_shared<const TableFields>()));
  // The lookup spells the path with a backslash and must reach the entry stored with a slash. Name
  // keys get no such leniency: "t" does not find "T".
  const HarvestRef* found = results.get(DeferredKey::file("x\\a.lua"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->file(), harvest.get());
  // A reference made from a file harvest answers null when asked for table fields, so callers can
  // tell the two kinds apart.
  EXPECT_EQ(found->fields(), nullptr);
  EXPECT_NE(results.get(DeferredKey::name("T")), nullptr);
  EXPECT_EQ(results.get(DeferredKey::name("t")), nullptr);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
