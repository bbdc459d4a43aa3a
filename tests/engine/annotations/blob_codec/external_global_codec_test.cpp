// Stored bytes of the scanned-global record: golden layouts, round trips with memory-only
// fields left blank, and the refusals of reader and writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/blob_codec/codec_helpers.hpp"
#include "support/codec_bytes.hpp"

namespace orvane::engine::annotations {
namespace {

using platform::binary::Decoder;
using platform::binary::Encoder;
using orvane::test::Bytes;
using orvane::engine::annotations::blob_codec::testing::decode_as;
using orvane::engine::annotations::blob_codec::testing::encode_ok;
using orvane::test::hex;

// Eight zero bytes serve both as an empty string's length and as an empty list's count. The
// slashes only separate groups for the reader.
constexpr std::string_view kU64Zero = "00 00 00 00 00 00 00 00 / ";

// The blank record: every field at its blank value, in stored order.
std::string blank_record_hex() {
  // The offsets used by the tests below follow from this layout, 123 bytes in all: kind at 8,
  // labels at 28, descriptions at 36, doc at 52, the first flag at 53, visibility at 57, source
  // path at 71, the two flavor bytes at 96 and 97. A stored field that is added, removed or
  // resized moves every offset after it, so those numbers must change together with this function.
  std::string out;
  out += std::string(kU64Zero);                       // 0 name
  out += "00 00 00 00 / ";                            // 1 kind: Function
  for (int i = 0; i < 5; ++i) out += kU64Zero;        // 2-6 params, types, labels, descriptions, overloads
  out += "00 / 00 00 00 00 / ";                       // 7 doc, 8-11 flags
  out += "00 00 00 00 / ";                            // 12 visibility
  out += kU64Zero;                                    // 13 generics
  out += "00 00 00 / ";                               // 14 defclass, 15 parent, 16 source path
  out += "00 00 00 00 00 00 00 00 / ";                // 17-18 declaration range
  out += "00 00 00 00 00 00 00 00 / ";                // 19-26
  out += kU64Zero;                                    // 27 see
  out += "00 00 00 / 00 00 00 00 00 / ";              // 28-30, 31-35
  out += kU64Zero;                                    // 36 requires
  out += "00 00 00 00 00 00 00 00 / ";                // 37-38 name range
  out += "00 00 00";                                  // 39 40 41
  return out;
}

TEST(ExternalGlobalCodec, GoldenBytes) {
  // A variant is stored as a four-byte little-endian index followed by its payload; a table's
  // payload is an eight-byte count, then each entry's name and kind. The outer table here is index
  // 4, count 1, length 1, 0x61 for "a", and then the inner table in the same form, ending in Nil
  // as index 3.
  value_kind::Table nested;
  nested.entries.push_back(TableFieldKind{"a", value_kind::Table{{TableFieldKind{"b", value_kind::Nil{}}}}});
  // Each field holds a different letter, so two fields written in the wrong order would change the
  // expected bytes.
  value_kind::FunctionCall call{{"F"}, "s", {"x"}, {std::nullopt, std::vector<std::string>{"G"}}};
  struct Case {
    const char* name;
    Bytes bytes;
    const char* expected;
  };
  const Case cases[] = {
      {"string absent", encode_ok(FieldValueKind(value_kind::String{})), "00 00 00 00 / 00"},
      {"string ab", encode_ok(FieldValueKind(value_kind::String{"ab"})),
       "00 00 00 00 / 01 / 02 00 00 00 00 00 00 00 / 61 62"},
      {"empty table", encode_ok(FieldValueKind(value_kind::Table{})), "04 00 00 00 / 00 00 00 00 00 00 00 00"},
      {"nested table", encode_ok(FieldValueKind(nested)),
       "04 00 00 00 / 01 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 61 / "
       "04 00 00 00 / 01 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 62 / 03 00 00 00"},
      {"call field order", encode_ok(FieldValueKind(call)),
       "06 00 00 00 / 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 46 / 01 01 00 00 00 00 00 00 00 73 / "
       "01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 78 / "
       "02 00 00 00 00 00 00 00 / 00 / 01 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 47"},
      {"unknown and injected", encode_ok(FieldValueKind(value_kind::Injected{})), "09 00 00 00"},
      {"kind function", encode_ok(GlobalKind(global_kind::Function{})), "00 00 00 00"},
      {"kind method", encode_ok(GlobalKind(global_kind::Method{{"a"}, "m", true})),
       "01 00 00 00 / 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 61 / 01 00 00 00 00 00 00 00 6d / 01"},
      {"kind table", encode_ok(GlobalKind(global_kind::Table{})), "02 00 00 00"},
      {"blank record", encode_ok(ExternalGlobal{}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The blank record has no literal in the table and carries a null expectation, which selects
    // the layout built by blank_record_hex.
    EXPECT_EQ(c.bytes, hex(c.expected ? c.expected : blank_record_hex()));
  }
  auto empty_list = blob_codec::encode_global_list_bytes({});
  ASSERT_TRUE(empty_list.ok());
  // A list without records is nothing but its count.
  EXPECT_EQ(*empty_list, hex(kU64Zero));
}

TEST(ExternalGlobalCodec, FieldsLandAtTheirPositions) {
  // One field is set in each of several distant parts of the record, and the blank layout is
  // patched at their offsets. A field written in the wrong place then shows up as a byte
  // difference, which a round trip could not detect if reader and writer shared the same mistake.
  ExternalGlobal g;
  g.visibility = VISIBILITY_PROTECTED;
  g.source_path = std::filesystem::path("a/b.lua");
  // 0xFF sets bits beyond the known flavors, and the writer must store the byte unchanged.
  g.flavors = FlavorByte(0xFF);
  g.flavor_guard = core::FlavorSet::classic_era();
  g.edit_rare().generates_events = GeneratedEvents{3, "E"};
  g.returns_enum = true;
  Bytes expected = hex(blank_record_hex());
  // Replaces width bytes at offset at with the given ones, which may be more. The record then
  // grows, and everything behind that point moves.
  auto splice = [&](std::size_t at, std::size_t width, std::string_view bytes) {
    const Bytes b = hex(bytes);
    expected.erase(expected.begin() + at, expected.begin() + at + width);
    expected.insert(expected.begin() + at, b.begin(), b.end());
  };
  // From the end backwards, so earlier offsets stay put.
  splice(121, 1, "01");
  // The one-byte absent tag becomes 18 bytes: a present tag, the number 3 in eight bytes, the text
  // length 1 in eight bytes and 0x45 for "E".
  splice(102, 1, "01 / 03 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 45");
  // The two flavor fields are adjacent single bytes: the first keeps all its bits, the second
  // holds classic era as 04.
  splice(96, 2, "ff 04");
  // The path is stored as optional text: a present tag, the length 7, then the seven characters of
  // "a/b.lua".
  splice(71, 1, "01 / 07 00 00 00 00 00 00 00 / 61 2f 62 2e 6c 75 61");
  // Visibility is a four-byte variant index without an option tag, so this patch keeps the
  // record's length.
  splice(57, 4, "02 00 00 00");
  EXPECT_EQ(encode_ok(g), expected);
}

// A list of blank labels or descriptions keeps its length: one absent tag per entry.
TEST(ExternalGlobalCodec, BlankReturnTextsKeepTheirCount) {
  using Texts = std::vector<std::optional<std::string>>;
  struct Case {
    const char* name;
    Texts texts;
    const char* field_bytes;
  };
  const Case cases[] = {
      {"none", {}, "00 00 00 00 00 00 00 00"},
      {"one blank", Texts(1), "01 00 00 00 00 00 00 00 / 00"},
      {"three blanks", Texts(3), "03 00 00 00 00 00 00 00 / 00 00 00"},
      {"blank then text", {std::nullopt, "r"}, "02 00 00 00 00 00 00 00 / 00 / 01 / 01 00 00 00 00 00 00 00 72"},
  };
  // Name (8), kind (4), params (8) and types (8) come first, which puts the labels at 28; their
  // own eight-byte count puts the descriptions at 36.
  constexpr std::size_t kLabelsAt = 28;
  constexpr std::size_t kDescriptionsAt = 36;
  for (const Case& c : cases) {
    // Both lists have the same stored form, so each case runs on either field while the other
    // stays empty.
    for (const bool labels : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (labels ? " labels" : " descriptions"));
      ExternalGlobal g;
      (labels ? g.edit_rare().return_labels : g.edit_rare().return_descriptions) = c.texts;
      Bytes expected = hex(blank_record_hex());
      const Bytes field = hex(c.field_bytes);
      const std::size_t at = labels ? kLabelsAt : kDescriptionsAt;
      // The blank field is only its zero count, so those eight bytes make way for the case's count
      // and entries. Three blanks take 11 bytes: the count 3 and three absent tags.
      expected.erase(expected.begin() + at, expected.begin() + at + 8);
      expected.insert(expected.begin() + at, field.begin(), field.end());
      const Bytes bytes = encode_ok(g);
      EXPECT_EQ(bytes, expected);
      const auto back = decode_as<ExternalGlobal>(bytes);
      ASSERT_TRUE(back.ok()) << back.failure().message;
      // The count must also survive reading: a list of three blanks may not come back as an empty
      // one, as the number of entries would be lost.
      EXPECT_EQ((labels ? back->rare().return_labels : back->rare().return_descriptions), c.texts);
    }
  }
}

// Fills stored and memory-only fields alike with values that differ from the blank ones, so that a
// stored field dropped by the codec, or a memory-only field that leaks into the bytes, breaks the
// comparison in the round trip. A new record field should be set here, and also reset in
// stored_only if it is not stored.
ExternalGlobal full_record() {
  ExternalGlobal g;
  g.name = "Lib";
  g.kind = global_kind::Field{{"a", "b"}, "f", value_kind::Table{{TableFieldKind{"k", value_kind::Number{"1"}}}}};
  g.params = {ParamInfo{"x", AnnotationType::simple("number"), true, "desc"}};
  g.edit_rare().types = {AnnotationType::union_of({AnnotationType::simple("a"), AnnotationType::simple("nil")})};
  g.edit_rare().return_labels = {"r", std::nullopt};
  g.edit_rare().return_descriptions = {std::nullopt, "d"};
  g.edit_rare().overloads = {OverloadSig{{ParamInfo{"y", AnnotationType::simple("string"), false, std::nullopt}},
                             {AnnotationType::simple("boolean")}, true, false}};
  g.edit_rare().doc = "doc";
  g.deprecated = g.nodiscard = g.noreturn = g.constructor = true;
  g.edit_rare().deprecated_message = "memory only";
  g.visibility = VISIBILITY_PRIVATE;
  g.edit_rare().generics = {GenericDoc{"T", "table"}, GenericDoc{"U", std::nullopt}};
  g.edit_rare().defclass = "C";
  g.edit_rare().defclass_parent = "P";
  g.source_path = std::filesystem::path("dir/file.lua");
  g.source_marker = 3;
  g.decl_start = 10;
  g.decl_end = 20;
  g.edit_rare().builds_field = std::make_pair(ArgPosition{2}, AnnotationType::simple("Frame"));
  g.edit_rare().built_name = 1;
  g.built_extends = true;
  g.edit_rare().type_narrows = std::make_pair(std::uint64_t{1}, std::uint64_t{2});
  g.edit_rare().type_narrows_class = "N";
  g.edit_rare().string_value = "s";
  g.edit_rare().number_value = "-1";
  g.may_redefine = true;
  g.meta_file = true;
  g.edit_rare().see = {"X", "Y"};
  // Both flavor bytes carry bits above the low four, to show later that they are stored raw and
  // not reduced to known flavors.
  g.flavors = FlavorByte(0x35);
  g.flavor_guard = FlavorByte(0x81);
  g.all_returns_empty = true;
  g.edit_rare().narrows_arg = 1;
  g.edit_rare().stores_into = 2;
  g.edit_rare().creates_global = 3;
  g.edit_rare().generates_events = GeneratedEvents{4, "EVENT"};
  g.edit_rare().callback_event_arg = 5;
  g.edit_rare().requires_constraints = {RequiresDoc{"T", "table"}};
  g.some_return_has_value = true;
  g.edit_working().self_param = ParamInfo{"self", AnnotationType::simple("Lib"), false, std::nullopt};
  g.call_created = true;
  g.edit_working().init_call_offset = 7;
  g.edit_working().further_call_offsets = {8};
  g.edit_working().value_source_label = "v";
  g.edit_working().owner_label = "o#1";
  g.edit_working().constructor_name = "New";
  g.in_function_body = g.is_hidden = g.type_from_class = g.has_type_annotation = true;
  g.in_table_constructor = g.via_alias = true;
  g.edit_working().table_fields = {ScannedField{"k", value_kind::Boolean{}, {1, 2}}};
  g.name_start = 11;
  g.name_end = 12;
  g.edit_working().mixins = {"M"};
  g.returns_class_name = g.returns_enum = true;
  core::SecretMeta meta;
  meta.aspects = {"aspect"};
  g.edit_rare().secret = core::SecretMetaBox(meta);
  g.inferred_guard = core::InferredGuard{{core::GuardFact{"x", {}, core::GuardCondition::truthy()}}, {}};
  return g;
}

// What a record reads back as: the stored fields, every memory-only field blank.
ExternalGlobal stored_only(ExternalGlobal g) {
  // The record is taken by value, so the caller's copy keeps its memory-only fields. This list has
  // to mirror the codec: once a field is stored its reset must go, or the round trip would expect
  // a blank where the decoded record has a value.
  g.edit_rare().deprecated_message.reset();
  g.source_marker = 0;
  g.meta_file = false;
  g.some_return_has_value = false;
  g.edit_working().self_param.reset();
  g.call_created = false;
  g.edit_working().init_call_offset.reset();
  g.edit_working().further_call_offsets.clear();
  g.edit_working().value_source_label.reset();
  g.edit_working().owner_label.reset();
  g.edit_working().constructor_name.reset();
  g.in_function_body = g.is_hidden = g.type_from_class = g.has_type_annotation = false;
  g.in_table_constructor = g.via_alias = false;
  g.edit_working().table_fields.clear();
  g.edit_working().mixins.clear();
  g.inferred_guard.reset();
  return g;
}

TEST(ExternalGlobalCodec, RecordsRoundTripInTheirStoredFields) {
  // The source supplies one annotated method, one global made by a call and one assignment to a
  // nested path, so records built by the scanning functions are tested next to the one filled by
  // hand.
  testing::Lua lua("---@param x number\n---@return string\n---@overload fun(): number\n---@generic T\n"
                   "function Lib:Do(x, ...) if x then return x end end\nCreateFrame(\"Frame\", \"Made\")\na.b.c = 1");
  std::vector<ExternalGlobal> records{full_record(), ExternalGlobal{}};
  const syntax::SyntaxNode function = lua.nth(syntax::SyntaxKind::FunctionDefinition);
  records.push_back(function_declaration_record(function, function, true, std::filesystem::path("x.lua")));
  GlobalCreators creators;
  creators.emplace("CreateFrame", 2);
  for (ExternalGlobal& g : scan_call_created_globals(lua.tree, 0, creators, std::nullopt)) records.push_back(std::move(g));
  const auto assign = lua.nth(syntax::SyntaxKind::AssignStatement);
  // The path is passed as names, and the tree and two node indexes locate the statement and its
  // first assigned variable, a.b.c.
  records.push_back(new_path_member_record(std::vector<std::string>{"a", "b", "c"}, lua.tree, assign.index(),
                                           assign.variable_list()->var_children()[0].index(), false, std::nullopt));
  // Four records are added in any case: the full one, the blank one, the function and the assigned
  // path. The fifth therefore proves that the scan for call-created globals found something.
  ASSERT_GE(records.size(), 5u);

  auto bytes = blob_codec::encode_global_list_bytes(records);
  ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
  auto decoded = blob_codec::decode_global_list_bytes(*bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.failure().message;
  ASSERT_EQ(decoded->size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    // Comparison is against the stripped record, so this checks both that stored fields return
    // intact and that the rest come back blank.
    EXPECT_EQ((*decoded)[i], stored_only(records[i]));
  }
  // Any byte is kept for the two flavor fields.
  EXPECT_EQ((*decoded)[0].flavors.bits(), 0x35);
  // bits() returns the raw byte, while set() gives only the known flavors: 0x81 keeps its high bit
  // in the first and reads as plain retail in the second.
  EXPECT_EQ((*decoded)[0].flavor_guard.bits(), 0x81);
  EXPECT_EQ((*decoded)[0].flavor_guard.set(), core::FlavorSet::retail());
}

// A FieldValueKind nested `levels` deep, each level a one-entry table.
FieldValueKind nested_kind(int levels) {
  // Wraps from the inside out, so zero levels give a bare Nil and each pass adds one table around
  // the previous value.
  FieldValueKind kind = value_kind::Nil{};
  for (int i = 0; i < levels; ++i) kind = value_kind::Table{{TableFieldKind{"k", std::move(kind)}}};
  return kind;
}

// The stored bytes of a record whose kind is Value of that nesting, written by hand.
Bytes nested_record_bytes(int levels) {
  // The bytes are assembled by hand because the writer refuses nesting past the limit and so
  // cannot produce the input that the reader must refuse. Each level takes 20 bytes: table index
  // 4, count 1 and an empty entry name; the entry's kind is the next level, and Nil closes the
  // last.
  Bytes value;
  for (int i = 0; i < levels; ++i) {
    const Bytes level = hex("04 00 00 00 / 01 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00");
    value.insert(value.end(), level.begin(), level.end());
  }
  const Bytes nil = hex("03 00 00 00");
  value.insert(value.end(), nil.begin(), nil.end());
  Bytes record = hex(blank_record_hex());
  record[8] = 4;  // kind: Value
  // Offset 8 is the low byte of the kind's index, so setting it to 4 selects Value. Its payload
  // belongs right behind the four index bytes, at offset 12.
  record.insert(record.begin() + 12, value.begin(), value.end());
  return record;
}

TEST(ExternalGlobalCodec, ReaderRefusals) {
  const Bytes blank = hex(blank_record_hex());
  // Changes one byte in a copy, so every case starts from a record that is otherwise blank.
  auto with = [&](std::size_t at, std::uint8_t byte) {
    Bytes b = blank;
    b[at] = byte;
    return b;
  };
  // The global kind is Value, and the value inside it has index 10, one past the last valid index
  // 9. The refusal therefore comes from the inner variant, not from the global kind.
  Bytes value_kind_10 = blank;
  value_kind_10[8] = 4;
  const Bytes index_10 = hex("0a 00 00 00");
  value_kind_10.insert(value_kind_10.begin() + 12, index_10.begin(), index_10.end());
  Bytes bad_name = blank;
  // The name's length becomes 1 and its single byte 0xFF, which cannot occur in UTF-8.
  bad_name[0] = 1;
  bad_name.insert(bad_name.begin() + 8, 0xFF);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  };
  const Case cases[] = {
      {"bool byte 2", with(53, 2), "invalid u8 while decoding bool, expected 0 or 1, found 2"},
      {"option tag 2", with(52, 2), "tag for enum is not valid, found 2"},
      {"global kind 7", with(8, 7), "invalid value: integer `7`, expected variant index 0 <= i < 7"},
      {"visibility 3", with(57, 3), "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"value kind 10", value_kind_10, "invalid value: integer `10`, expected variant index 0 <= i < 10"},
      {"invalid utf-8", bad_name, nullptr},
      {"nesting past the limit", nested_record_bytes(600), "value nesting deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_as<ExternalGlobal>(c.bytes);
    ASSERT_FALSE(decoded.ok());
    // A null message marks the case where only the start of the text is fixed; the rest of that
    // message is not pinned.
    if (c.message) {
      EXPECT_EQ(decoded.failure().message, c.message);
    } else {
      EXPECT_TRUE(decoded.failure().message.starts_with("string is not valid utf8")) << decoded.failure().message;
    }
  }
  // 500 levels stay under the limit of 512, which shows that the refusal at 600 is due to depth
  // and not to the hand-written form.
  EXPECT_TRUE(decode_as<ExternalGlobal>(nested_record_bytes(500)).ok());
  // Two flavor bytes above the four flavors read back as they are.
  auto flavors = decode_as<ExternalGlobal>(with(97, 0xFF));
  ASSERT_TRUE(flavors.ok());
  // Unlike bools, option tags and variant indexes, a flavor byte has no invalid value for the
  // reader.
  EXPECT_EQ(flavors->flavor_guard.bits(), 0xFF);
}

TEST(ExternalGlobalCodec, TruncationInsideEveryFieldFails) {
  const Bytes full = encode_ok(full_record());
  // Every proper prefix is tried, from no bytes to all but the last one. Each must fail with the
  // same end-of-input error, so no cut may pass as a shorter valid record or surface as some other
  // refusal.
  for (std::size_t size = 0; size < full.size(); ++size) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    auto decoded = decode_as<ExternalGlobal>(cut);
    ASSERT_FALSE(decoded.ok()) << size;
    EXPECT_EQ(decoded.failure().message, "io error: failed to fill whole buffer") << size;
  }
}

TEST(ExternalGlobalCodec, WriterRefusals) {
  ExternalGlobal bad_path;
  // The byte 0xFF makes the path's text invalid, and the whole list is refused with the path's own
  // message instead of the one for ordinary strings.
  bad_path.source_path = std::filesystem::path(std::string("a\xFF.lua"));
  auto path = blob_codec::encode_global_list_bytes({bad_path});
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.failure().message, "path contains invalid UTF-8 characters");

  ExternalGlobal bad_text;
  // 0xC3 opens a two-byte UTF-8 sequence, but a quote follows where a continuation byte is
  // required. The text sits inside the kind, so this also shows that nested strings are checked.
  bad_text.kind = global_kind::Value{value_kind::String{std::string("\"\xC3\"")}};
  auto text = blob_codec::encode_global_list_bytes({bad_text});
  ASSERT_FALSE(text.ok());
  EXPECT_TRUE(text.failure().message.starts_with("string is not valid utf8")) << text.failure().message;

  ExternalGlobal deep;
  // Name and path are set because the writer adds both to its nesting message, which tells the
  // user which global is at fault; the reader's message ends at the limit.
  deep.name = "Deep";
  deep.source_path = std::filesystem::path("deep.lua");
  deep.kind = global_kind::Value{nested_kind(600)};
  auto nested = blob_codec::encode_global_list_bytes({deep});
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.failure().message, "value nesting deeper than 512 levels in the scanned global `Deep` of `deep.lua`");
  // Only the kind changes, so the accepted 500 levels and the refused 600 differ in nothing but
  // depth.
  deep.kind = global_kind::Value{nested_kind(500)};
  EXPECT_TRUE(blob_codec::encode_global_list_bytes({deep}).ok());
}

}  // namespace
}  // namespace orvane::engine::annotations
