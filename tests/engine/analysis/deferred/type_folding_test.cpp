// Folding several writers' types into one, the uninformative test and the store-table rewrites.
#include "engine/analysis/deferred/type_folding.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;

// An index in the store's numbering. `local_table` below makes one in the file's numbering, so the
// same number given to both names two different tables.
ValueType table(std::uint64_t position) { return ValueType::table(TableIndex::global(position)); }
ValueType local_table(std::uint64_t id) { return ValueType::table(TableIndex(id)); }
ValueType u(std::vector<ValueType> members) { return ValueType::union_of(std::move(members)); }
// The order matters: the function comes first, and the pair with the table first is judged
// differently in the uninformative test below.
ValueType plain_fn_and_table() { return ValueType::intersection({ValueType::function(), ValueType::table()}); }

// Without the optional arguments this is a plain record. The value type comes before the key type,
// since most cases here need only the value.
ValueType shape(std::vector<core::TableShapeField> fields, std::optional<ValueType> value = std::nullopt,
                std::optional<ValueType> key = std::nullopt) {
  core::TableShape s = core::TableShape::create(std::move(fields), {});
  s.value_type = std::move(value);
  s.key_type = std::move(key);
  return ValueType::table_shape(std::move(s));
}

// An empty `want` means that the writers give no usable type, which is not the same as an answer
// of nil.
struct UnionCase {
  std::string name;
  std::vector<ValueType> types;
  bool strip_nil;
  std::optional<ValueType> want;
};

TEST(UnionWriterTypesTest, Cases) {
  // A bare table beside a known one gives no answer, even when it is hidden in a union, whereas
  // beside a number it is simply another member. Stripping nil from a lone nil leaves nothing, so
  // that has no answer either. `any` and the plain function-and-table pair don't count as
  // information, and nil next to `any` doesn't change that.
  const std::vector<UnionCase> cases{
      {"empty list", {}, false, std::nullopt},
      {"bare table beside a known table", {ValueType::table(), local_table(7)}, false, std::nullopt},
      {"bare table inside a union beside a known one", {u({ValueType::table(), ValueType::nil()}), local_table(7)},
       false, std::nullopt},
      {"bare table and number", {ValueType::table(), ValueType::number()}, false,
       u({ValueType::table(), ValueType::number()})},
      {"nil alone", {ValueType::nil()}, true, std::nullopt},
      {"nil and string stripped", {ValueType::nil(), ValueType::string()}, true, ValueType::string()},
      {"nil and string kept", {ValueType::nil(), ValueType::string()}, false,
       u({ValueType::nil(), ValueType::string()})},
      {"any alone", {ValueType::any()}, false, std::nullopt},
      {"only any besides nil", {ValueType::any(), ValueType::nil()}, false, std::nullopt},
      {"plain function and table intersection", {plain_fn_and_table()}, false, std::nullopt},
      {"duplicates fold", {ValueType::number(), ValueType::number()}, false, ValueType::number()},
  };
  for (const UnionCase& c : cases) {
    EXPECT_EQ(union_writer_types(c.types, c.strip_nil), c.want) << c.name;
  }
}

TEST(IsUninformativeTest, Cases) {
  struct Case {
    std::string name;
    ValueType type;
    bool want;
  };
  // In a union, nil is passed over and the remaining members decide: `any | nil` is uninformative,
  // but a union of nothing except nil is not, because no uninformative member is left. An
  // intersection needs each of its members to be uninformative, which an empty one fulfils
  // trivially. The unions are built unchecked so the cases don't depend on what `union_of` makes
  // of such members.
  const std::vector<Case> cases{
      {"any", ValueType::any(), true},
      {"plain function and table", plain_fn_and_table(), true},
      // The fixed pair is ordered: table first is judged by its members, and a table says something.
      {"table and function, other order", ValueType::intersection({ValueType::table(), ValueType::function()}), false},
      {"empty intersection", ValueType::intersection({}), true},
      {"intersection of uninformative members", ValueType::intersection({ValueType::any(), plain_fn_and_table()}),
       true},
      {"union of any and nil", ValueType::union_unchecked({ValueType::any(), ValueType::nil()}), true},
      {"union of only nil members", ValueType::union_unchecked({ValueType::nil(), ValueType::nil()}), false},
      {"union with a number", ValueType::union_unchecked({ValueType::any(), ValueType::number()}), false},
      {"nil", ValueType::nil(), false},
      {"bare table", ValueType::table(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_uninformative(c.type), c.want) << c.name;
}

TEST(IntersectWithGlobalTableTest, NilStaysOutsideAndAnExistingTableIsKept) {
  const TableIndex g = TableIndex::global(7);
  const ValueType g7 = ValueType::table(g);
  // `string | nil` becomes `(g7 & string) | nil`. With nil inside the intersection, the value
  // would no longer be optional.
  EXPECT_EQ(intersect_with_global_table(u({ValueType::string(), ValueType::nil()}), g),
            u({ValueType::intersection({g7, ValueType::string()}), ValueType::nil()}));
  const ValueType already = ValueType::intersection({ValueType::string(), g7});
  // The table is already a member, here in second place, so it is neither added again nor moved to
  // the front.
  EXPECT_EQ(intersect_with_global_table(already, g), already);
  // Another intersection gets the table in front of its members.
  EXPECT_EQ(intersect_with_global_table(ValueType::intersection({ValueType::string(), ValueType::number()}), g),
            ValueType::intersection({g7, ValueType::string(), ValueType::number()}));
  // nil alone: the table meets the empty union, nil beside.
  EXPECT_EQ(intersect_with_global_table(ValueType::nil(), g),
            u({ValueType::intersection({g7, ValueType::empty_union()}), ValueType::nil()}));
}

TEST(WidenWithTableTest, BareTablesBecomeTheTableOthersIntersect) {
  const TableIndex g = TableIndex::global(3);
  const ValueType g3 = ValueType::table(g);
  // A bare table is replaced, not intersected: `table` becomes `g3`, since the known table already
  // says what the bare one does.
  EXPECT_EQ(widen_with_table(ValueType::table(), g), g3);
  // The replacement reaches into unions, so `table | nil` turns into `g3 | nil` with nil
  // untouched.
  EXPECT_EQ(widen_with_table(u({ValueType::table(), ValueType::nil()}), g), u({g3, ValueType::nil()}));
  // With no bare table to replace, the result is the same as that of a direct intersection.
  EXPECT_EQ(widen_with_table(ValueType::number(), g), intersect_with_global_table(ValueType::number(), g));
  // The intersection keeps nil outside, from the input rather than the stripped base.
  EXPECT_EQ(widen_with_table(u({ValueType::number(), ValueType::nil()}), g),
            u({ValueType::intersection({g3, ValueType::number()}), ValueType::nil()}));
}

TEST(DropBareTablesIfStructuredTest, DropsOnlyBesideAnInformativeIndexedTable) {
  // Two store tables that differ only in their value type: string tells a reader something about
  // the contents, `any` doesn't. Just the first may count as structure.
  TestStoreBuilder builder;
  TableInfo keyed;
  keyed.value_type = ValueType::string();
  const TableIndex known = builder.table(keyed);
  TableInfo loose;
  loose.value_type = ValueType::any();
  const TableIndex any_valued = builder.table(loose);
  const StoreRef store = builder.build();

  const ValueType empty_any = shape({}, ValueType::any());
  // No informative indexed table: the list stays as it is.
  const std::vector<ValueType> plain{ValueType::table(), ValueType::number(), ValueType::table(any_valued)};
  // The any-valued table doesn't justify dropping the bare one, so the list comes back complete
  // and in order.
  EXPECT_EQ(drop_bare_tables_if_structured(plain, *store), plain);

  // The string-valued table makes the clean-up start. The bare table and the fieldless any-valued
  // shape go, `table | string` shrinks to `string`, and the known table and the number stay in
  // their order.
  const std::vector<ValueType> with_store{ValueType::table(), ValueType::table(known), empty_any,
                                          u({ValueType::table(), ValueType::string()}), ValueType::number()};
  EXPECT_EQ(drop_bare_tables_if_structured(with_store, *store),
            (std::vector<ValueType>{ValueType::table(known), ValueType::string(), ValueType::number()}));

  // A shape with a string value type counts too, also as a union member.
  const ValueType string_map = shape({}, ValueType::string(), ValueType::string());
  // The structure may sit inside a union: `string_map | nil` is enough to drop the bare table, and
  // that union itself is kept whole.
  EXPECT_EQ(drop_bare_tables_if_structured({ValueType::table(), u({string_map, ValueType::nil()})}, *store),
            std::vector<ValueType>{u({string_map, ValueType::nil()})});
  // A store id past the store's tables is no known table.
  const std::vector<ValueType> beyond{ValueType::table(), table(999)};
  // The index is looked up only after a range check, so an id the store doesn't have counts as no
  // structure and the bare table stays.
  EXPECT_EQ(drop_bare_tables_if_structured(beyond, *store), beyond);
}

TEST(FilterStructuredTypesTest, DropsWhatSaysLessThanStructure) {
  const ValueType string_map = shape({}, ValueType::string(), ValueType::string());
  const ValueType any_record = shape({{"a", ValueType::number()}}, ValueType::any());
  // Unlike the function tested above, this one takes no store and needs no structured neighbour:
  // the bare table goes even when only a number is beside it.
  EXPECT_EQ(filter_structured_types({ValueType::table(), ValueType::number()}), std::vector<ValueType>{ValueType::number()});
  // A union that loses its bare table shrinks to what is left, here a single `string` and not a
  // union of one.
  EXPECT_EQ(filter_structured_types({u({ValueType::table(), ValueType::string()})}),
            std::vector<ValueType>{ValueType::string()});
  // An any-valued shape goes only without fields; a typed map stays.
  EXPECT_EQ(filter_structured_types({shape({}, ValueType::any()), any_record, string_map}),
            (std::vector<ValueType>{any_record, string_map}));
}

TEST(ShapeRewritesTest, NilFieldsWidenAndStringIndexIsAddedOnlyToPlainRecords) {
  const ValueType rec = shape({{"a", ValueType::nil()}, {"b", ValueType::number()}});
  // Only the nil field changes, to `any`, because a field seen only as nil says nothing about
  // later values. `b` and the `string` beside the shape stay as they were.
  EXPECT_EQ(widen_shape_nil_fields(u({rec, ValueType::string()})),
            u({shape({{"a", ValueType::any()}, {"b", ValueType::number()}}), ValueType::string()}));
  const ValueType no_nil = shape({{"b", ValueType::number()}});
  EXPECT_EQ(widen_shape_nil_fields(no_nil), no_nil);

  // The given type becomes the value type and string the key type, while the record's own field
  // `b` is kept.
  const ValueType indexed = add_string_index(no_nil, ValueType::boolean());
  ASSERT_TRUE(indexed.is(core::TypeKind::TableShape));
  EXPECT_EQ(indexed.table_shape().key_type, ValueType::string());
  EXPECT_EQ(indexed.table_shape().value_type, ValueType::boolean());
  EXPECT_EQ(indexed.table_shape().fields.size(), 1u);
  // A shape with a key or a value type is left as it is.
  const ValueType valued = shape({}, ValueType::number());
  const ValueType keyed = shape({}, std::nullopt, ValueType::number());
  // One of the two index types is enough to leave a shape alone: `valued` has only a value type
  // and `keyed` only a key type. Overwriting either would lose what a writer stated.
  EXPECT_EQ(add_string_index(valued, ValueType::boolean()), valued);
  EXPECT_EQ(add_string_index(keyed, ValueType::boolean()), keyed);
  // Member-wise over unions; other types untouched.
  EXPECT_EQ(add_string_index(u({no_nil, ValueType::number()}), ValueType::boolean()),
            u({indexed, ValueType::number()}));
}

TEST(TypeTestsTest, UntypedPartsAndFunctions) {
  // A function with an index refers to a known body, so it counts as a function but not as
  // untyped. The plain function type below is both.
  const ValueType fn7 = ValueType::function(FunctionIndex(7));
  struct Case {
    std::string name;
    ValueType type;
    bool untyped;
    bool function;
  };
  // Both tests look through nested unions and intersections: in `table & (fn7 | function)` the
  // plain function two levels down makes both true. A signature is a function with known types,
  // and a bare table doesn't count as untyped here.
  const std::vector<Case> cases{
      {"any", ValueType::any(), true, false},
      {"union with any", u({ValueType::string(), ValueType::any()}), true, false},
      {"plain function", ValueType::function(), true, true},
      {"function with id", fn7, false, true},
      {"nested plain function", ValueType::intersection({ValueType::table(), u({fn7, ValueType::function()})}), true,
       true},
      {"nil", ValueType::nil(), false, false},
      {"string", ValueType::string(), false, false},
      {"table", ValueType::table(), false, false},
      {"signature", ValueType::function_sig({}), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has_untyped_part(c.type), c.untyped) << c.name;
    EXPECT_EQ(contains_function(c.type), c.function) << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
