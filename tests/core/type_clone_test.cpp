// Deep copies of types: equal to the source and sharing no node with it at any depth.
#include "core/type_clone.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

// Other tests depend on this layout. One writes through returns[0] as a function with a return of
// its own, and another expects exactly 8 parts: the function, the union with its number, secret
// and literal, the type variable, the returned function and its literal.
FunctionShape clone_sample_sig() {
  FunctionShape f;
  f.params.push_back(ShapeParam{"a", U({Num(), Sec(Lit("x"))}), false});
  f.params.push_back(ShapeParam{"b", TV("T"), true});
  f.returns.push_back(ValueType::function_sig(FunctionShape{{}, {Lit("r")}, true}));
  f.is_vararg = true;
  return f;
}

TableShape clone_sample_shape() {
  // The first write case below uses fields[1] as a union. Only k is one, so create has to place f
  // before k although k is listed first.
  TableShape s = TableShape::create({{"k", U({Lit("a"), Lit("b")})}, {"f", ValueType::function_sig(clone_sample_sig())}},
                                    {{"k", ExternalLocation{"a.lua", 1, 4, 2, 3, std::nullopt}}});
  s.value_type = Sec(NumLit("1"));
  s.key_type = CI(Lit("key"));
  s.closed = true;
  return s;
}

// Walks both types side by side and fails on any node they hold in common.
void expect_no_shared_node(const ValueType& a, const ValueType& b, const std::string& where) {
  // The kinds must agree before b is read through the accessors chosen by a's kind. A failed
  // ASSERT returns from this call only; the callers go on with their remaining parts.
  ASSERT_EQ(a.kind(), b.kind()) << where;
  // Also runs for plain scalars, which must report no shared node even when they are equal.
  EXPECT_FALSE(a.shares_node(b)) << where;
  switch (a.kind()) {
    case TypeKind::Union:
    case TypeKind::Intersection:
      ASSERT_EQ(a.members().size(), b.members().size()) << where;
      for (std::size_t i = 0; i < a.members().size(); ++i) {
        expect_no_shared_node(a.members()[i], b.members()[i], where + "/" + std::to_string(i));
      }
      break;
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    // The path grows with each step, so a failure inside a secret within an alias reads
    // "name/inner/inner".
    case TypeKind::CaseInsensitive: expect_no_shared_node(a.inner(), b.inner(), where + "/inner"); break;
    case TypeKind::FunctionSig: {
      const FunctionShape& fa = a.function_shape();
      const FunctionShape& fb = b.function_shape();
      ASSERT_EQ(fa.params.size(), fb.params.size()) << where;
      ASSERT_EQ(fa.returns.size(), fb.returns.size()) << where;
      for (std::size_t i = 0; i < fa.params.size(); ++i) {
        expect_no_shared_node(fa.params[i].ty, fb.params[i].ty, where + "/param" + std::to_string(i));
      }
      for (std::size_t i = 0; i < fa.returns.size(); ++i) {
        expect_no_shared_node(fa.returns[i], fb.returns[i], where + "/return" + std::to_string(i));
      }
      break;
    }
    case TypeKind::TableShape: {
      const TableShape& sa = a.table_shape();
      const TableShape& sb = b.table_shape();
      ASSERT_EQ(sa.fields.size(), sb.fields.size()) << where;
      for (std::size_t i = 0; i < sa.fields.size(); ++i) {
        expect_no_shared_node(sa.fields[i].type, sb.fields[i].type, where + "/" + sa.fields[i].name);
      }
      // Presence has to match first, because the lines below test only sa's optionals and then
      // dereference sb's as well.
      ASSERT_EQ(sa.key_type.has_value(), sb.key_type.has_value()) << where;
      ASSERT_EQ(sa.value_type.has_value(), sb.value_type.has_value()) << where;
      if (sa.key_type) expect_no_shared_node(*sa.key_type, *sb.key_type, where + "/key");
      if (sa.value_type) expect_no_shared_node(*sa.value_type, *sb.value_type, where + "/value");
      break;
    }
    // The remaining kinds hold no nested types to walk, and the check above the switch has already
    // covered the types themselves.
    default: break;
  }
}

TEST(TypeClone, EqualAndSharingNoNode) {
  const ValueType shared_part = U({Lit("p"), Num()});
  const std::vector<std::pair<std::string, ValueType>> cases = {
      {"scalar", Num()},
      {"string literal", Lit("a")},
      {"table index", Tbl(7)},
      {"union", Join({Num(), Str()})},
      {"texts", I({TV("T"), NumLit("2"), KeyOf("K")})},
      {"wrappers", Alias("A", Sec(CI(U({Lit("a"), Lit("b")}))))},
      {"function shape", ValueType::function_sig(clone_sample_sig())},
      {"table shape", ValueType::table_shape(clone_sample_shape())},
      // One node held twice inside the source: each place gets its own copy.
      {"repeated part", U({shared_part, Sec(shared_part), Shape({{"x", shared_part}})})},
      {"empty union", ValueType::empty_union()},
  };
  for (const auto& [name, original] : cases) {
    SCOPED_TRACE(name);
    const ValueType clone = clone_deep(original);
    EXPECT_EQ(clone, original);
    EXPECT_EQ(D(clone), D(original));
    // The hash has to follow equality, so a clone can stand in for its source as a key.
    EXPECT_EQ(clone.hash(), original.hash());
    expect_no_shared_node(clone, original, name);
  }
}

TEST(TypeClone, WritesOnEitherSideStayThere) {
  struct Case {
    std::string name;
    std::function<void(ValueType&)> write;
  };
  const std::vector<Case> cases = {
      {"union member under a shape field",
       [](ValueType& t) { t.members_mut()[1].table_shape_mut().fields[1].type.members_mut().push_back(Nil()); }},
      {"function return", [](ValueType& t) {
         t.members_mut()[0].inner_mut().function_shape_mut().returns[0].function_shape_mut().returns[0] = Num();
       }},
      {"shape value type", [](ValueType& t) { t.members_mut()[1].table_shape_mut().value_type->inner_mut() = Str(); }},
  };
  // Builds a fresh value for every round, since each write changes one. The writes count on the
  // member order: the secret function is member 0 and the shape is member 1.
  const auto make = [] {
    return U({Sec(ValueType::function_sig(clone_sample_sig())), ValueType::table_shape(clone_sample_shape())});
  };
  const std::string want = D(make());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing to the clone and writing to the source are both tried, because a node left in common
    // could show up from either side.
    for (bool write_clone : {true, false}) {
      ValueType original = make();
      ValueType clone = clone_deep(original);
      ValueType& written = write_clone ? clone : original;
      const ValueType& kept = write_clone ? original : clone;
      // Held once, the written side's nodes are written in place rather than copied.
      const ValueType* members = written.members().data();
      c.write(written);
      // The address stays put only if the clone took its own outer union. A node still held by
      // both sides would be copied on write and its members would move.
      EXPECT_EQ(written.members().data(), members);
      EXPECT_NE(D(written), want);
      EXPECT_EQ(D(kept), want);
    }
  }
}

// Reads the field definitions and the closed flag directly, so a clone that lost them would fail
// here even if the two shapes still compared equal.
TEST(TypeClone, ShapeKeepsWhatEqualityIgnores) {
  const TableShape original = clone_sample_shape();
  const TableShape clone = clone_boxed(original);
  EXPECT_EQ(clone, original);
  EXPECT_EQ(clone.field_defs.size(), 1u);
  EXPECT_EQ(clone.field_defs[0].name, "k");
  EXPECT_EQ(clone.field_defs[0].location, original.field_defs[0].location);
  EXPECT_TRUE(clone.closed);
  EXPECT_EQ(D(*clone.key_type), D(*original.key_type));
  EXPECT_FALSE(clone.fields[0].type.shares_node(original.fields[0].type));
}

TEST(TypeClone, DeepNestingDoesNotOverflow) {
  ValueType deep = Num();
  // Even steps add one part, the secret, and odd steps add two, the union and its nil. With the
  // starting number that makes 100,000 + 200,000 + 1 = 300,001.
  for (int i = 0; i < 200'000; ++i) deep = i % 2 == 0 ? Sec(std::move(deep)) : U({std::move(deep), Nil()});
  const ValueType clone = clone_deep(deep);
  // Only the outermost node is compared. The side-by-side walk above recurses once per level and
  // would itself run out of stack at this depth.
  EXPECT_FALSE(clone.shares_node(deep));
  EXPECT_EQ(count_type_parts(deep, 1'000'000), 300'001u);
  EXPECT_EQ(count_type_parts(clone, 1'000'000), 300'001u);
  EXPECT_EQ(count_type_parts(deep, 32), 32u);
}

TEST(TypeClone, CountStopsAtTheLimit) {
  std::vector<TableShapeField> fields;
  for (int i = 0; i < 5'000; ++i) fields.push_back({"f" + std::to_string(i), U({Num(), Lit("x")})});
  // Each field adds a union and its two members, so the full count would be 1 + 5,000 * 3 =
  // 15,001, far over the limits used below.
  const ValueType big = Shape(std::move(fields));
  struct Case {
    std::string name;
    ValueType type;
    std::size_t limit;
    std::size_t want;
  };
  // The sample shape comes to 17: itself, 3 for k, 8 for f, 2 each for the key and value types,
  // and 1 for its single field definition. Changing a sample builder changes these numbers. The
  // result never exceeds the limit, so a limit of 0 gives 0 even for a scalar.
  const std::vector<Case> cases = {
      {"scalar", Num(), 32, 1},
      {"union of two", Join({Num(), Str()}), 32, 3},
      {"wrapped literal", Sec(Lit("a")), 32, 2},
      {"function shape", ValueType::function_sig(clone_sample_sig()), 32, 8},
      {"shape counts its field definitions", ValueType::table_shape(clone_sample_shape()), 32, 17},
      {"big shape", big, 32, 32},
      {"limit of one", big, 1, 1},
      {"no limit left", Num(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count_type_parts(c.type, c.limit), c.want);
  }
}

}  // namespace
}  // namespace orvane::core
