// The relations the type rules share: mismatch explanations, type predicates and the
// calls a value comes from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/type_relations.hpp"

namespace orvane::engine::diagnostics {
namespace {

using analysis::FieldMismatch;
using core::ValueType;

// Tests helper functions directly, without running a rule: the text that explains why a table does
// not fit, three questions about what a type contains, and the walk from an expression back to the
// calls it came from. Simple types are built by hand, while class and table types need an index
// into an analysed fixture, which table_named and anonymous_with look up. Such an index has
// meaning only together with the file it came from, so each test passes its own fixture along.
FieldMismatch missing(std::string name) { return FieldMismatch{FieldMismatch::Kind::Missing, std::move(name), {}, {}}; }
// The order is expected, then found, as in the message: wrong("z", n, s) reads "expected `number`,
// got `string`". Both have the same type, so the compiler does not notice a swap.
FieldMismatch wrong(std::string name, ValueType expected, ValueType found) {
  return FieldMismatch{FieldMismatch::Kind::WrongType, std::move(name), std::move(expected), std::move(found)};
}

// The rows give the names unsorted on purpose. Sorting is by byte, which puts "B" before "x" and
// "y". Singular or plural is chosen for each part on its own, so two missing names and one wrong
// type give "missing fields: x, y; wrong type for field: 'z'".
TEST(AppendFieldDifferences, MissingNamesFirstThenWrongTypesEachSortedAndCounted) {
  // An empty source is enough, because number and string refer to no table of the file.
  const testing::AnalysedFixture fixture = testing::analyse_fixture("");
  const ValueType n = ValueType::number();
  const ValueType s = ValueType::string();
  const struct {
    const char* what;
    std::vector<FieldMismatch> differences;
    const char* text;
  } cases[] = {
      {"nothing", {}, ""},
      {"one missing", {missing("b")}, "; missing field: b"},
      {"missing in byte order", {missing("y"), missing("x"), missing("B")}, "; missing fields: B, x, y"},
      {"both parts", {missing("y"), missing("x"), wrong("z", n, s)},
       "; missing fields: x, y; wrong type for field: 'z' (expected `number`, got `string`)"},
      {"wrong types by name", {wrong("b", s, n), wrong("a", n, s)},
       "; wrong type for fields: 'a' (expected `number`, got `string`), 'b' (expected `string`, got `number`)"},
  };
  for (const auto& c : cases) {
    // Starting from some text shows that the helper appends and keeps what is there; with no
    // differences the message must stay "base".
    std::string message = "base";
    append_field_differences(message, fixture.file, c.differences);
    EXPECT_EQ(message, std::string("base") + c.text) << c.what;
  }
}

// The first table with that name wins. Absence is returned as nullopt so that the caller can stop
// with a fatal check.
std::optional<analysis::TableIndex> table_named(const analysis::FileAnalysis& file, const std::string& name) {
  for (std::size_t i = 0; i < file.tables.size(); ++i)
    if (file.tables[i].name == name) return analysis::TableIndex(i);
  return std::nullopt;
}

// The first own anonymous table with a field of that name.
std::optional<analysis::TableIndex> anonymous_with(const analysis::FileAnalysis& file, const std::string& field) {
  for (std::size_t i = 0; i < file.tables.size(); ++i)
    if (!file.tables[i].name && file.tables[i].fields.contains(field)) return analysis::TableIndex(i);
  return std::nullopt;
}

// The `bad` table lacks x and holds a boolean in y, which gives one difference of each kind.
// `good` has an additional z, and an extra field counts as no difference. In the union row the
// class is picked out from beside string. A named actual type or an expected type without a class
// leaves the message as it was.
TEST(AppendMismatchExplanation, ExplainsOnlyAnAnonymousTableAgainstANamedClass) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(
      "---@class Point\n---@field x number\n---@field y number\nlocal Point = {}\n"
      "local bad = { y = true }\nlocal good = { x = 1, y = 2, z = 3 }\n");
  const auto point = table_named(fixture.file, "Point");
  // Both literals have a field y, so this finds `bad` only as long as its table comes before that
  // of `good`. Keep the two declarations in this order.
  const auto bad = anonymous_with(fixture.file, "y");
  const auto good = anonymous_with(fixture.file, "z");
  ASSERT_TRUE(point && bad && good);
  const ValueType class_type = ValueType::table(*point);
  const struct {
    const char* what;
    ValueType actual;
    ValueType expected;
    const char* text;
  } cases[] = {
      {"differences", ValueType::table(*bad), class_type,
       "; missing field: x; wrong type for field: 'y' (expected `number`, got `boolean`)"},
      {"union member", ValueType::table(*bad), ValueType::union_of({ValueType::string(), class_type}),
       "; missing field: x; wrong type for field: 'y' (expected `number`, got `boolean`)"},
      {"no differences", ValueType::table(*good), class_type, ""},
      {"a named actual", class_type, class_type, ""},
      {"not a class", ValueType::table(*bad), ValueType::number(), ""},
  };
  for (const auto& c : cases) {
    std::string message = "m";
    // Actual comes before expected here, the reverse of the order in wrong().
    append_mismatch_explanation(message, fixture.file, c.actual, c.expected);
    EXPECT_EQ(message, std::string("m") + c.text) << c.what;
  }
}

TEST(TypePredicates, LookThroughMembersAndWrappersAsEachOneSays) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(
      "---@class Map\n---@field [string] number\nlocal Map = {}\n---@class Plain\nlocal Plain = {}\n");
  const auto map = table_named(fixture.file, "Map");
  const auto plain = table_named(fixture.file, "Plain");
  ASSERT_TRUE(map && plain);
  const ValueType any = ValueType::any();
  const ValueType var = ValueType::type_variable("T");
  const ValueType fn = ValueType::function();
  const ValueType n = ValueType::number();
  const struct {
    const char* what;
    ValueType type;
    // Looks into unions and through aliases but not into intersections: number with any is true as
    // a union and false as an intersection.
    bool any_or_generic;
    // Looks into unions but not through an opaque alias, so the class Map counts and the alias M
    // of it does not.
    bool index_signature;
    // Looks into unions, intersections and aliases alike.
    bool function;
  } cases[] = {
      {"any", any, true, false, false},
      {"type variable", var, true, false, false},
      {"number", n, false, false, false},
      {"union with any", ValueType::union_of({n, any}), true, false, false},
      {"intersection with any", ValueType::intersection({n, any}), false, false, false},
      {"alias of a type variable", ValueType::opaque_alias("Id", var), true, false, false},
      {"function", fn, false, false, true},
      {"union with a function", ValueType::union_of({n, fn}), false, false, true},
      {"intersection with a function", ValueType::intersection({n, fn}), false, false, true},
      {"alias of a function", ValueType::opaque_alias("Cb", fn), false, false, true},
      {"class with an index type", ValueType::table(*map), false, true, false},
      {"class without one", ValueType::table(*plain), false, false, false},
      {"union with a keyed class", ValueType::union_of({n, ValueType::table(*map)}), false, true, false},
      {"alias of a keyed class", ValueType::opaque_alias("M", ValueType::table(*map)), false, false, false},
  };
  // Each type is put to all three predicates, so a row also pins the answers that must stay false.
  for (const auto& c : cases) {
    EXPECT_EQ(type_contains_any_or_generic(c.type), c.any_or_generic) << c.what;
    // This one takes the file as well, since a class type is just an index and its fields are
    // stored there.
    EXPECT_EQ(type_has_index_signature(fixture.file, c.type), c.index_signature) << c.what;
    EXPECT_EQ(type_contains_function(c.type), c.function) << c.what;
  }
}

// The source expression of the last version of the own symbol with that name.
analysis::ExprId last_source(const analysis::FileAnalysis& file, const std::string& name) {
  for (std::size_t i = 0; i < file.symbols.size(); ++i) {
    const std::string* text = file.symbols[i].name.text();
    // A symbol whose last version has no source expression is passed over, and the search goes on
    // to the next one with that name.
    if (text && *text == name && file.symbols[i].versions.back().source) return *file.symbols[i].versions.back().source;
  }
  // Fatal assertions cannot be used in a function that returns a value. The failure is recorded
  // here, and the index returned below merely lets the caller go on in a test that has already
  // failed.
  ADD_FAILURE() << "no symbol " << name;
  return analysis::ExprId(0);
}

// `b` leads through `a` to f(). `d` leads to `c`, which the two branches set differently, so both
// g() and h(1) are found. `e` comes from a constant and has no calls. The last row asks for `b`
// again but starts at depth 17 and gets nothing: depth counts the steps already taken, and the
// walk gives up beyond a limit, which keeps it finite.
TEST(CollectCallOrigins, FollowsVersionsAndMergesToTheirCalls) {
  const std::string source =
      "local a = f()\nlocal b = a\nlocal c\nif x then c = g() else c = h(1) end\nlocal d = c\nlocal e = 1\n";
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source);
  using Ranges = std::set<std::pair<std::uint32_t, std::uint32_t>>;
  // Builds start and exclusive end from the first occurrence of the text, so each call has to
  // appear in the source first where it is meant.
  const auto range = [&](std::string_view text) {
    return std::pair<std::uint32_t, std::uint32_t>(fixture.at(text), fixture.at(text) + text.size());
  };
  const struct {
    const char* name;
    std::uint32_t depth;
    Ranges ranges;
  } cases[] = {
      {"b", 0, {range("f()")}},
      {"d", 0, {range("g()"), range("h(1)")}},
      {"e", 0, {}},
      {"b", 17, {}},
  };
  for (const auto& c : cases) {
    // A fresh set for each row, because the helper adds to what it is given. Being a set, it makes
    // the order in which calls are found irrelevant.
    Ranges out;
    collect_call_origins(last_source(fixture.file, c.name), fixture.file, out, c.depth);
    EXPECT_EQ(out, c.ranges) << c.name << " at depth " << c.depth;
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics
