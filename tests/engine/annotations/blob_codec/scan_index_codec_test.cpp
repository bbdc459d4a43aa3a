// Stored bytes of the stub scan index: golden layouts, round trips, format refusals, and
// the invariant check a decoded index must pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/annotations/blob_codec/codec_helpers.hpp"
#include "support/codec_bytes.hpp"
#include "engine/annotations/blob_codec/scan_index_codec.hpp"

namespace orvane::engine::annotations {
namespace {

using platform::binary::Decoder;
using platform::binary::Encoder;
using orvane::test::Bytes;
using orvane::engine::annotations::blob_codec::testing::decode_as;
using orvane::engine::annotations::blob_codec::testing::encode_ok;
using orvane::test::hex;

// The fixture has to pass validate() as it stands, because the damage cases further down each
// break a fresh copy and expect that break to be the one reported.
StubScanIndex sample_index() {
  StubScanIndex index;
  ExternalGlobal g;
  g.name = "Lib";
  g.kind = global_kind::Method{{"sub"}, "Make", true};
  g.edit_rare().built_name = 2;
  index.annotated.push_back(g);
  // The second value is the byte where the leaf name starts: "C_Timer." takes 8 bytes, so 8 points
  // at "After", and 4 points at "Make" in "Lib.Make".
  index.returns.push_back({"C_Timer.After", 8, {AnnotationType::simple("number")}, false});
  index.returns.push_back({"Lib.Make", 4, {AnnotationType::simple("built")}, true});
  StubClass a;
  a.name = "Frame";
  a.parents = {"Region", "Base<string>"};
  a.fields = {FieldDoc{"x", AnnotationType::simple("number"), VISIBILITY_PROTECTED}};
  a.constructor_methods = {"New"};
  a.ctor_function_entries = {"b", "a"};
  // Path index 0 is the one entry of class_paths, so no other index validates here.
  a.site = StubClassSite{0, 5, 5};
  StubClass b;
  b.name = "Frame";
  index.classes = {a, b};
  index.class_paths = {"stubs/Frame.lua"};
  index.referrers.names = {"Frame", "Region", "number"};
  // Three names need four offsets. The row of name i runs from edges[offsets[i]] up to, but not
  // including, edges[offsets[i + 1]]: "Frame" has an empty row, and "Region" and "number" have one
  // edge each, both to name 0, "Frame".
  index.referrers.offsets = {0, 0, 1, 2};
  index.referrers.edges = {0, 0};
  return index;
}

TEST(ScanIndexCodec, GoldenBytes) {
  // One zero count of eight bytes. An empty index writes five of them, then an offsets list that
  // still holds a single 0 (count 1 and four zero bytes), then a zero edge count, 60 bytes in all.
  constexpr const char* kZero = "00 00 00 00 00 00 00 00 / ";
  StubClass siteless;
  siteless.name = "A";
  StubClass sited = siteless;
  sited.site = StubClassSite{1, 2, 3};
  StubClass with_field = siteless;
  with_field.fields = {FieldDoc{"f", AnnotationType::simple("T"), VISIBILITY_PRIVATE}};
  // Given as z, y and expected as y (79) before z (7a), so the bytes do not depend on the order of
  // insertion.
  with_field.ctor_function_entries = {"z", "y"};
  Referrers graph;
  graph.names = {"A", "B"};
  graph.offsets = {0, 1, 1};
  graph.edges = {1};
  struct Case {
    const char* name;
    Bytes bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"empty index", encode_ok(StubScanIndex{}),
       std::string(kZero) + kZero + kZero + kZero + kZero + "01 00 00 00 00 00 00 00 00 00 00 00 / " + kZero},
      {"returns", encode_ok(StubFunctionReturns{"A.b", 2, {AnnotationType::simple("T")}, true}),
       "03 00 00 00 00 00 00 00 41 2e 62 / 02 00 00 00 / 01 00 00 00 00 00 00 00 / "
       "00 00 00 00 01 00 00 00 00 00 00 00 54 / 01"},
      {"class without a site ends in one zero byte", encode_ok(siteless),
       std::string("01 00 00 00 00 00 00 00 41 / ") + kZero + kZero + kZero + kZero + "00"},
      {"class with a site: one byte and twelve", encode_ok(sited),
       std::string("01 00 00 00 00 00 00 00 41 / ") + kZero + kZero + kZero + kZero +
           "01 / 01 00 00 00 / 02 00 00 00 / 03 00 00 00"},
      {"field triple and entries in byte order", encode_ok(with_field),
       std::string("01 00 00 00 00 00 00 00 41 / ") + kZero +
           "01 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 66 / 00 00 00 00 01 00 00 00 00 00 00 00 54 / "
           "01 00 00 00 / " +
           kZero +
           "02 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 79 / 01 00 00 00 00 00 00 00 7a / 00"},
      {"referrers", encode_ok(graph),
       "02 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 41 / 01 00 00 00 00 00 00 00 42 / "
       "03 00 00 00 00 00 00 00 / 00 00 00 00 01 00 00 00 01 00 00 00 / "
       "01 00 00 00 00 00 00 00 / 01 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bytes, hex(c.expected));
  }
}

TEST(ScanIndexCodec, RoundTripsAndValidates) {
  for (const StubScanIndex& index : {StubScanIndex{}, sample_index()}) {
    auto bytes = blob_codec::encode_scan_index_bytes(index);
    ASSERT_TRUE(bytes.ok());
    auto back = blob_codec::decode_scan_index_bytes(*bytes);
    ASSERT_TRUE(back.ok()) << back.failure().message;
    EXPECT_EQ(*back, index);
    EXPECT_TRUE(back->validate().ok());
    // A copy owns its data: changing it leaves the original alone.
    StubScanIndex copy = *back;
    if (!copy.classes.empty()) copy.classes[0].fields[0].name = "changed";
    EXPECT_EQ(*back, index);
  }
}

// Decoded fields of one type written in a run hold one block, as the scan's fields did.
TEST(ScanIndexCodec, DecodedFieldsOfOneTypeShareIt) {
  StubClass c;
  c.name = "Panel";
  // The run of "Frame" is broken by "string" at position 2, and position 3 must still share with
  // position 0.
  for (const char* type : {"Frame", "Frame", "string", "Frame", "Button[]", "Button[]"}) {
    c.fields.push_back(FieldDoc{"f" + std::to_string(c.fields.size()), parse_annotation_type(type), VISIBILITY_PUBLIC});
  }
  auto back = decode_as<StubClass>(encode_ok(c));
  ASSERT_TRUE(back.ok());
  const std::vector<FieldDoc>& fields = back->fields;
  EXPECT_EQ(fields, c.fields);
  EXPECT_TRUE(fields[1].typ.shares_with(fields[0].typ));
  EXPECT_TRUE(fields[3].typ.shares_with(fields[0].typ));
  EXPECT_TRUE(fields[5].typ.shares_with(fields[4].typ));
  EXPECT_FALSE(fields[4].typ.shares_with(fields[0].typ));
}

TEST(ScanIndexCodec, FormatErrorsFailTheDecode) {
  // A default StubClassSite still counts as present, so the option tag is 1 and twelve bytes of
  // site follow it.
  Bytes sited = encode_ok(StubClass{"A", {}, {}, {}, {}, StubClassSite{}});
  Bytes bad_tag = sited;
  // The site comes last: three four-byte numbers after a one-byte tag, so the tag is 13 bytes from
  // the end.
  bad_tag[bad_tag.size() - 13] = 2;  // site option tag
  EXPECT_FALSE(decode_as<StubClass>(bad_tag).ok());
  Bytes returns = encode_ok(StubFunctionReturns{"a", 0, {}, false});
  returns.back() = 2;  // built_name bool
  EXPECT_FALSE(decode_as<StubFunctionReturns>(returns).ok());
  Bytes field = encode_ok(StubClass{"A", {}, {FieldDoc{"f", AnnotationType::simple("T"), VISIBILITY_PUBLIC}}});
  // The sum walks the layout: class name 8 + 1, parent count 8, field count 8, field name 8 + 1,
  // type tag 4, type text 8 + 1. That is 47, the low byte of the visibility number.
  field[9 + 8 + 8 + 9 + 4 + 9] = 3;  // visibility index 3
  EXPECT_FALSE(decode_as<StubClass>(field).ok());
  Bytes truncated = encode_ok(sample_index());
  truncated.resize(truncated.size() - 1);
  EXPECT_FALSE(blob_codec::decode_scan_index_bytes(truncated).ok());
}

TEST(ScanIndexValidate, NamesTheFault) {
  struct Case {
    const char* name;
    void (*damage)(StubScanIndex&);
    const char* fault;
  };
  // The second case shows which check comes first: {0, 5, 0, 2} also decreases, but the 5 must be
  // reported as past the two edges. In the character cases, byte 3 of the first path is the second
  // byte of a two-byte character, and 9 lies past the 8 bytes of "Lib.Make".
  const Case cases[] = {
      {"offsets decrease", [](StubScanIndex& i) { i.referrers.offsets = {0, 1, 0, 2}; }, "decrease"},
      {"offset past the edges mid-row", [](StubScanIndex& i) { i.referrers.offsets = {0, 5, 0, 2}; },
       "passes the end"},
      {"edge past the names", [](StubScanIndex& i) { i.referrers.edges = {0, 3}; }, "points past the names"},
      {"offsets one short", [](StubScanIndex& i) { i.referrers.offsets.pop_back(); }, "entries for 3 names"},
      {"first offset", [](StubScanIndex& i) { i.referrers.offsets[0] = 1; }, "first offset"},
      {"last offset", [](StubScanIndex& i) { i.referrers.offsets.back() = 1; }, "last offset"},
      {"names out of order", [](StubScanIndex& i) { std::swap(i.referrers.names[0], i.referrers.names[1]); },
       "strictly ascending"},
      {"group not ascending",
       [](StubScanIndex& i) {
         // Both edges go to the last name, so the first offset, the last offset and their order
         // stay valid and just the descending row {1, 0} is left to report.
         i.referrers.offsets = {0, 0, 0, 2};
         i.referrers.edges = {1, 0};
       },
       "not strictly ascending"},
      {"site index out of range", [](StubScanIndex& i) { i.classes[0].site->path_index = 1; }, "names file 1 of 1"},
      {"leaf start inside a character",
       [](StubScanIndex& i) { i.returns[0] = {"A.\xc3\xa9", 3, {}, false}; }, "character boundary"},
      {"leaf start past the path", [](StubScanIndex& i) { i.returns[1].leaf_start = 9; }, "character boundary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StubScanIndex index = sample_index();
    c.damage(index);
    // The damage survives the stored form, and the loader's check names it.
    auto bytes = blob_codec::encode_scan_index_bytes(index);
    ASSERT_TRUE(bytes.ok());
    auto back = blob_codec::decode_scan_index_bytes(*bytes);
    // Decoding has to succeed on each of these: the bytes are well formed, and the relations
    // between the lists are left to validate(), which is a separate call.
    ASSERT_TRUE(back.ok());
    auto checked = back->validate();
    ASSERT_FALSE(checked.ok());
    EXPECT_NE(checked.failure().message.find(c.fault), std::string::npos) << checked.failure().message;
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
