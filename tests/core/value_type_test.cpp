// ValueType equality, copying, hashing, literals, debug text and SipHash.
#include "core/value_type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <utility>

#include "core/sip_hash.hpp"
#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

FunctionShape sig(bool optional) {
  FunctionShape f;
  f.params.push_back(ShapeParam{"a", Num(), optional});
  f.returns.push_back(Str());
  return f;
}

TEST(ValueType, Equality) {
  struct Case { ValueType a, b; bool equal; };
  std::vector<Case> cases;
  cases.push_back({U({Num(), Str()}), U({Str(), Num()}), false});
  cases.push_back({U({}), U({}), true});
  cases.push_back({Str(), Lit(""), false});
  cases.push_back({Bool(), False(), false});
  cases.push_back({Fn(), Fn(0), false});
  cases.push_back({Tbl(5), Tbl(5), true});
  cases.push_back({Tbl(5), Tbl(6), false});
  cases.push_back({NumLit("1"), NumLit("1.0"), false});
  cases.push_back({Alias("A", Num()), Alias("B", Num()), false});
  cases.push_back({Alias("A", Num()), Alias("A", Num()), true});
  cases.push_back({Lit("a"), Lit("A"), false});
  cases.push_back({U({Num()}), I({Num()}), false});
  cases.push_back({Sec(Num()), CI(Num()), false});
  cases.push_back({ValueType::function_sig(sig(false)), ValueType::function_sig(sig(true)), false});
  cases.push_back({ValueType::function_sig(sig(true)), ValueType::function_sig(sig(true)), true});
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.eq(c.b), c.equal) << D(c.a) << " vs " << D(c.b);
    EXPECT_EQ(c.b.eq(c.a), c.equal);
    if (c.equal) {
      EXPECT_EQ(c.a.hash(), c.b.hash());
    }
  }
}

TEST(ValueType, TableShapeEqualityIgnoresDefsAndClosed) {
  TableShape a = TableShape::create({{"x", Num()}, {"y", Str()}}, {{"x", ExternalLocation{"a.lua", 1, 2, 0, 0, {}}}});
  TableShape b = a;
  b.field_defs.clear();
  b.closed = true;
  EXPECT_EQ(ValueType::table_shape(a), ValueType::table_shape(b));
  EXPECT_EQ(ValueType::table_shape(a).hash(), ValueType::table_shape(b).hash());
  TableShape swapped;
  swapped.fields = {{"y", Str()}, {"x", Num()}};
  EXPECT_NE(ValueType::table_shape(a), ValueType::table_shape(swapped));
  TableShape with_value = a;
  with_value.value_type = Num();
  EXPECT_NE(ValueType::table_shape(a), ValueType::table_shape(with_value));
}

TEST(ValueType, AbsentTypeIsNotAny) {
  std::optional<ValueType> absent;
  std::optional<ValueType> any = Any();
  EXPECT_NE(absent, any);
  EXPECT_EQ(absent, std::optional<ValueType>());
  EXPECT_EQ(to_debug_string(absent), "None");
  EXPECT_EQ(to_debug_string(any), "Some(Any)");
}

TEST(ValueType, CopyIsDeepAndMoveLeavesAny) {
  ValueType original = Sec(Sec(Num()));
  std::optional<ValueType> copy = original;
  copy.reset();
  EXPECT_EQ(D(original), "Secret(Secret(Number))");

  ValueType u = U({Lit("a"), Alias("A", Lit("b"))});
  ValueType c = u;
  c.members_mut()[0] = Lit("z");
  EXPECT_EQ(D(u), "Union([String(Some(\"a\")), OpaqueAlias(\"A\", String(Some(\"b\")))])");

  ValueType moved = std::move(u);
  EXPECT_TRUE(u.is(TypeKind::Any));  // NOLINT: moved-from state is defined
  // Assigning a value's own inner type to it must not read freed memory.
  ValueType nested = Sec(U({Num(), Str()}));
  nested = nested.inner();
  EXPECT_EQ(D(nested), "Union([Number, String(None)])");
  ValueType nested2 = Sec(Lit("x"));
  nested2 = std::move(nested2.inner_mut());
  EXPECT_EQ(D(nested2), "String(Some(\"x\"))");
}

TEST(ValueType, DeepNestingDoesNotOverflow) {
  ValueType t = Num();
  for (int i = 0; i < 60000; ++i) t = Sec(std::move(t));
  ValueType copy = t;
  EXPECT_TRUE(copy.eq(t));
  EXPECT_EQ(copy.hash(), t.hash());
  EXPECT_EQ(copy.lua_type_bits(), lua_type_bit::kNumber);
}

TEST(ValueType, IsLiteral) {
  EXPECT_TRUE(U({}).is_literal());
  EXPECT_TRUE(U({Lit("a"), NumLit("1")}).is_literal());
  EXPECT_TRUE(True().is_literal());
  EXPECT_FALSE(U({Lit("a"), Num()}).is_literal());
  EXPECT_FALSE(CI(U({Lit("a"), Lit("b")})).is_literal());
  EXPECT_FALSE(Sec(Lit("a")).is_literal());
  EXPECT_FALSE(Str().is_literal());
}

TEST(ValueType, DebugText) {
  FunctionShape f;
  f.returns.push_back(Num());
  f.is_vararg = true;
  TableShape s = TableShape::create({{"k", Bool()}}, {{"k", ExternalLocation{"a\\b.lua", 3, 9, 0, 0, std::nullopt}}});
  s.value_type = Str();
  struct Case { ValueType t; std::string_view want; };
  std::vector<Case> cases;
  cases.push_back({U({Num(), Nil()}), "Union([Number, Nil])"});
  cases.push_back({Fn(12), "Function(Some(FunctionIndex(12)))"});
  cases.push_back({Tbl(), "Table(None)"});
  cases.push_back({Bool(), "Boolean(None)"});
  cases.push_back({True(), "Boolean(Some(true))"});
  cases.push_back({Sec(Str()), "Secret(String(None))"});
  cases.push_back({ValueType::function_sig(f), "FunctionSig(FunctionShape { params: [], returns: [Number], is_vararg: true })"});
  cases.push_back({ValueType::function_sig(sig(true)),
                   "FunctionSig(FunctionShape { params: [ShapeParam { name: \"a\", ty: Number, optional: true }], "
                   "returns: [String(None)], is_vararg: false })"});
  cases.push_back({ValueType::table_shape(s),
                   "TableShape(TableShape { fields: [(\"k\", Boolean(None))], field_defs: [(\"k\", ExternalLocation "
                   "{ path: \"a\\\\b.lua\", start: 3, end: 9, name_start: 0, name_end: 0, analyzed_in: None })], "
                   "value_type: Some(String(None)), key_type: None, closed: false })"});
  cases.push_back({Lit(std::string("q\"\\\t\r\n\0\x01\xC2\xA0\xC3\xA9", 12)),
                   "String(Some(\"q\\\"\\\\\\t\\r\\n\\0\\u{1}\\u{a0}\xC3\xA9\"))"});
  cases.push_back({Lit("\xFF"), "String(Some(\"\\u{fffd}\"))"});
  cases.push_back({I({TV("T"), KeyOf("K")}), "Intersection([TypeVariable(\"T\"), KeyOf(\"K\")])"});
  cases.push_back({CI(NumLit("0x1")), "CaseInsensitive(NumberLiteral(\"0x1\"))"});
  cases.push_back({ValueType::thread(), "Thread"});
  for (const auto& c : cases) EXPECT_EQ(D(c.t), c.want);
}

TEST(ValueType, HashAgreesWithEqualityInSets) {
  std::unordered_set<ValueType> set;
  set.insert(Lit("a"));
  set.insert(Lit("a"));
  set.insert(Str());
  set.insert(Tbl(1));
  set.insert(Fn(1));
  EXPECT_EQ(set.size(), 4u);
}

TEST(SipHash, KnownVectors) {
  EXPECT_EQ(hash_bytes_sip13(""), 0xd1fba762150c532cull);
  EXPECT_EQ(hash_bytes_sip13("a"), 0x407448d2b89b1813ull);
  EXPECT_EQ(hash_bytes_sip13("abc"), 0xc03bc3a0042630f2ull);
  EXPECT_EQ(hash_bytes_sip13("abcdefgh"), 0x3f7b849c0b8e35eaull);
  EXPECT_NE(hash_bytes_sip13("abcdefghi"), hash_bytes_sip13("abcdefgh"));
}

// Texts around the block size and past several blocks, with bytes above 0x7F: whole
// blocks and the tail are read apart, and each must keep its byte order.
TEST(SipHash, BlockAndTailLengths) {
  std::string long_text(1000, '\0');
  for (std::size_t i = 0; i < long_text.size(); ++i) long_text[i] = static_cast<char>(i * 7 + 3);
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"abcdefg", 0x6db12aae9070f506ull},           {"abcdefghi", 0xf89b34a3d11eb6e5ull},
      {"abcdefghijklmno", 0x1fd27a29b0e9dc7aull},   {"abcdefghijklmnop", 0x94f60d3d29e6a312ull},
      {"abcdefghijklmnopq", 0x61c47e6da27eacccull}, {"local x = 1\n\xff\x80", 0x3c39ccc307103090ull},
      {long_text, 0x92a845f3e25c1469ull},
  };
  for (const auto& [text, hash] : cases) EXPECT_EQ(hash_bytes_sip13(text), hash) << text.size() << " bytes";
}

TEST(Ids, StrongIndices) {
  static_assert(!std::is_convertible_v<std::uint64_t, FunctionIndex>);
  static_assert(!std::is_convertible_v<TableIndex, FunctionIndex>);
  EXPECT_TRUE(TableIndex(GLOBAL_ID_BASE).is_global());
  EXPECT_FALSE(TableIndex(GLOBAL_ID_BASE - 1).is_global());
  EXPECT_EQ(TableIndex::global(7).position(), 7u);
  EXPECT_LT(FunctionIndex(1), FunctionIndex(2));
}

}  // namespace
}  // namespace orvane::core
