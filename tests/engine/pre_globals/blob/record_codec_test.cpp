// Stored bytes of the scope, symbol, expression, function and table records:
// golden layouts, round trips, what reads back empty, repeated keys and the
// refusals of reader and writer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/analysis_records_codec.hpp"
#include "engine/pre_globals/blob/event_payload_codec.hpp"
#include "engine/pre_globals/blob/function_records_codec.hpp"
#include "engine/pre_globals/blob/table_records_codec.hpp"
#include "engine/pre_globals/blob/codec_helpers.hpp"
#include "engine/pre_globals/blob/sample_records.hpp"
#include "engine/analysis/support/stored_form.hpp"

namespace orvane::engine::pre_globals::blob::testing {
namespace {

using orvane::test::hex;
using orvane::test::to_hex;

TEST(RecordCodec, GoldenBytes) {
  struct Case {
    const char* name;
    std::function<Bytes()> encode;
    const char* bytes;
  };
  const std::vector<Case> cases = {
      {"def node 16..40 node 7", [] { return encode_ok(DefNode{16, 40, core::NodeId(7)}); },
       "10 00 00 00 / 28 00 00 00 / 01 / 07 00 00 00"},
      {"symbol identifier abc", [] { return encode_ok(SymbolName::name("abc")); },
       "00 00 00 00 / 03 00 00 00 00 00 00 00 / 61 62 63"},
      {"same as 5", [] { return encode_ok(Expr(Expr::SameAs{ExprId(5)})); },
       "04 00 00 00 / 05 00 00 00 00 00 00 00"},
      {"unknown", [] { return encode_ok(Expr(Expr::Unknown{})); }, "15 00 00 00"},
      {"projection params n", [] { return encode_ok(ProjectionKind(annotations::UtilityParams{"n"})); },
       "00 00 00 00 / 01 00 00 00 00 00 00 00 / 6E"},
      {"overload param x", [] { return encode_ok(core::ResolvedOverloadParam{"x", std::nullopt, false}); },
       "01 00 00 00 00 00 00 00 / 78 / 00 / 00"},
      // The type follows the expression.
      {"widen with nil", [] { return encode_ok(Expr(Expr::WidenWith{ExprId(1), ValueType::nil()})); },
       "10 00 00 00 / 01 00 00 00 00 00 00 00 / 01 00 00 00"},
      {"empty branch merge", [] { return encode_ok(Expr(Expr::BranchMerge{})); },
       "14 00 00 00 / 00 00 00 00 00 00 00 00"},
      // A first source and a slice of a shared list are written as the one list they read as.
      {"branch merge 7 then a shared slice 9", [] {
         const MergeSources::Shared shared(std::vector<ExprId>{ExprId(8), ExprId(9), ExprId(3)});
         return encode_ok(Expr(Expr::BranchMerge{MergeSources(ExprId(7), shared, 1, 1)}));
       },
       "14 00 00 00 / 02 00 00 00 00 00 00 00 / 07 00 00 00 00 00 00 00 / 09 00 00 00 00 00 00 00"},
      {"function ret 2 of 1", [] { return encode_ok(SymbolName::function_ret(FunctionIndex(1), 2)); },
       "01 00 00 00 / 01 00 00 00 00 00 00 00 / 02 00 00 00 00 00 00 00"},
      {"file return", [] { return encode_ok(SymbolName::file_return()); }, "02 00 00 00"},
      {"class eq A", [] { return encode_ok(NarrowKind(narrow::ClassEq{"A"})); },
       "03 00 00 00 / 01 00 00 00 00 00 00 00 / 41"},
      // Visibility and the enumeration kind are u32 indexes; flag_c a plain byte.
      {"bare field", [] {
         FieldInfo field;
         field.visibility = VISIBILITY_PRIVATE;
         field.flag_c = 0xC8;
         return encode_ok(field);
       },
       "00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 01 00 00 00 / 00 / 00 / 00 / 00 / 00 / C8 / 00"},
      // A boxed member is written as the optional it stands for: its tag, then the text.
      {"field with a signature text", [] {
         FieldInfo field;
         field.signature_text = "ab";
         return encode_ok(field);
       },
       "00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 00 00 00 00 / 00 / "
       "01 02 00 00 00 00 00 00 00 61 62 / 00 / 00 / 00 / 00 / 00"},
      // A boxed map is written as the map it stands for: the count, then the entries in key order.
      {"function projections 1 then 0", [] {
         Function f;
         f.return_projections.emplace(1, ProjectionKind(annotations::UtilityParams{"n"}));
         f.return_projections.emplace(0, ProjectionKind(annotations::UtilityParams{"m"}));
         return encode_ok(f.return_projections);
       },
       "02 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 00 00 00 00 / 01 00 00 00 00 00 00 00 / 6D"
       " / 01 00 00 00 00 00 00 00 / 00 00 00 00 / 01 00 00 00 00 00 00 00 / 6E"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_hex(c.encode()), to_hex(hex(c.bytes))) << c.name;
}

TEST(RecordCodec, EmptyRecordsStillCarryEveryField) {
  // 48 function fields: the def node, the scope id, 14 sequences and a map as counts,
  // 16 option tags, 13 flags and 2 flavour bytes.
  EXPECT_EQ(encode_ok(Function{}).size(), (4 + 4 + 1) + 8 + 15 * 8 + 16 + 13 + 2);
  // 20 table fields: 10 sequences, maps and sets as counts, 8 option tags, the kind, a flag.
  EXPECT_EQ(encode_ok(TableInfo{}).size(), 10 * 8 + 8 + 4 + 1);
  EXPECT_EQ(encode_ok(Scope{}).size(), 1 + 8 + 4 + 1);
}

TEST(RecordCodec, RecordsRoundTripAndLoseOnlyWhatIsKeptInMemory) {
  EXPECT_EQ(round_trip(sample_scope(), "scope"), sample_scope());
  EXPECT_EQ(round_trip(sample_symbol(), "symbol"), sample_symbol());

  // What comes back is what the stored fields hold: the members kept in memory only are
  // empty, nested field records included.
  const Function function = round_trip(full_function(), "function");
  EXPECT_EQ(function, analysis::testing::stored_form_copy(full_function()));
  EXPECT_FALSE(function.deprecated_message);
  EXPECT_FALSE(function.inferred_guard);
  EXPECT_TRUE(function.deprecated);
  const TableInfo table = round_trip(full_table(), "table");
  EXPECT_EQ(table, analysis::testing::stored_form_copy(full_table()));
  EXPECT_FALSE(table.fields.find("x")->description);
  EXPECT_FALSE(table.callable);

  // Field order is the table's own and survives.
  TableInfo ordered;
  ordered.fields.insert_or_assign("zeta", full_field());
  ordered.fields.insert_or_assign("alpha", FieldInfo{});
  std::vector<std::string> order;
  for (const auto& [name, field] : round_trip(ordered, "ordered").fields) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"zeta", "alpha"}));

  for (const Expr& expr : every_expr()) {
    EXPECT_EQ(round_trip(expr, "expr " + std::to_string(int(expr.kind()))), expr);
  }

  StoreEventPayload payload;
  payload.params = {{"unit", "UnitToken", true, "the unit"}, {"n", "number", false, std::nullopt}};
  payload.text = "fires";
  payload.secret_predicates = {{"SecretWhenInCombat", std::nullopt}};
  EXPECT_EQ(round_trip(payload, "event payload"), payload);
}

TEST(RecordCodec, LaterRepeatedKeysWin) {
  // A scope naming x twice, then a function ret slot: x keeps the later id.
  const auto scope = decode_as<Scope>(
      hex("00 / 03 00 00 00 00 00 00 00"
          " / 00 00 00 00 / 01 00 00 00 00 00 00 00 / 78 / 01 00 00 00 00 00 00 00"
          " / 00 00 00 00 / 01 00 00 00 00 00 00 00 / 78 / 02 00 00 00 00 00 00 00"
          " / 01 00 00 00 / 01 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 03 00 00 00 00 00 00 00"
          " / 00 00 00 00 / 00"));
  ASSERT_TRUE(scope.ok()) << scope.failure().message;
  EXPECT_EQ(scope->symbols.size(), 2u);
  EXPECT_EQ(scope->symbols.at(SymbolName::name("x")), SymbolIndex(2));
  EXPECT_EQ(scope->symbols.at(SymbolName::function_ret(FunctionIndex(1), 0)), SymbolIndex(3));

  // A table's fields map naming f twice keeps the later field record.
  Bytes table = hex("02 00 00 00 00 00 00 00");
  for (std::uint8_t value : {1, 2}) {
    const Bytes entry = hex("01 00 00 00 00 00 00 00 / 66");
    table.insert(table.end(), entry.begin(), entry.end());
    FieldInfo field;
    field.value_expr = ExprId(value);
    const Bytes body = encode_ok(field);
    table.insert(table.end(), body.begin(), body.end());
  }
  const Bytes rest = encode_ok(TableInfo{});
  table.insert(table.end(), rest.begin() + 8, rest.end());
  const auto decoded = decode_as<TableInfo>(table);
  ASSERT_TRUE(decoded.ok()) << decoded.failure().message;
  ASSERT_EQ(decoded->fields.size(), 1u);
  EXPECT_EQ(decoded->fields.find("f")->value_expr, ExprId(2));
}

TEST(RecordCodec, OutOfRangeValuesFailTheDecode) {
  const std::string past_3 = "invalid value: integer `3`, expected variant index 0 <= i < 3";
  struct Case {
    const char* name;
    std::string failure;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"expr 22", failure_of<Expr>(hex("16 00 00 00")), "invalid value: integer `22`, expected variant index 0 <= i < 22"},
      {"operator 18", failure_of<Expr>(hex("03 00 00 00 / 12 00 00 00")),
       "invalid value: integer `18`, expected variant index 0 <= i < 18"},
      {"narrow kind 5", failure_of<NarrowKind>(hex("05 00 00 00")),
       "invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {"symbol identifier 3", failure_of<SymbolName>(hex("03 00 00 00")), past_3},
      {"projection kind 2", failure_of<ProjectionKind>(hex("02 00 00 00")),
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"field visibility 3",
       failure_of<FieldInfo>(hex("00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 03 00 00 00")), past_3},
      {"table enum kind 3", [] {
         Bytes bytes = encode_ok(TableInfo{});
         bytes[8 * 8 + 6] = 3;  // the kind follows 8 counts and 6 option tags
         return failure_of<TableInfo>(bytes);
       }(), past_3},
      {"bool byte 2 in a field", failure_of<FieldInfo>([] {
         Bytes bytes = encode_ok(FieldInfo{});
         bytes[8 + 8 + 4 + 3] = 2;  // `optional`
         return bytes;
       }()),
       "invalid u8 while decoding bool, expected 0 or 1, found 2"},
      {"call result index past 32 bits",
       failure_of<Expr>(hex("05 00 00 00 / 00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00"
                            " / 00 00 00 00 01 00 00 00")),
       "invalid value: integer `4294967296`, expected a call result index below 2^32"},
      {"cut record", failure_of<Symbol>(hex("00 00 00 00 / 01 00 00 00 00 00 00 00")),
       "io error: failed to fill whole buffer"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.failure, c.expected) << c.name;

  // Plain bytes take any value.
  Symbol symbol = sample_symbol();
  symbol.flag_a = 0xFF;
  EXPECT_EQ(round_trip(symbol, "flag byte 255").flag_a, 0xFF);
}

TEST(RecordCodec, WriterRefusesWhatCouldNotLoad) {
  FieldInfo field;
  field.visibility = 3;
  EXPECT_EQ(try_encode(field).failure().message, "visibility byte 3 is out of range");
  TableInfo table;
  table.kind = 7;
  EXPECT_EQ(try_encode(table).failure().message, "table enumeration kind byte 7 is out of range");
  Function function;
  function.overloads = {core::ResolvedOverload{}};
  function.overloads[0].returns_raw = {core::AnnotationTypeBox()};
  EXPECT_FALSE(try_encode(function).ok());
  Expr expr = Expr::FieldAccess{ExprId(1), "bad\xff", std::nullopt};
  EXPECT_EQ(try_encode(expr).failure().message, "string is not valid utf8: invalid utf-8 sequence at byte 3 in `Expr`");
}

}  // namespace
}  // namespace orvane::engine::pre_globals::blob::testing
