// Stored bytes of the type-model values: golden layouts, round trips, the
// fields a reader leaves empty, and the refusals of reader and writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/secrets.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/blob_codec/annotation_type_codec.hpp"
#include "engine/annotations/blob_codec/external_location_codec.hpp"
#include "engine/annotations/blob_codec/secret_meta_codec.hpp"
#include "engine/annotations/blob_codec/value_type_codec.hpp"
#include "engine/annotations/blob_codec/visibility_codec.hpp"
#include "engine/annotations/blob_codec/codec_helpers.hpp"
#include "support/codec_bytes.hpp"
#include "support/repeated_text.hpp"

namespace {

using namespace orvane;
using namespace orvane::engine::annotations;
using namespace orvane::engine::annotations::blob_codec;
using core::ValueType;
using platform::binary::Decoder;
using platform::binary::Encoder;
using test::Bytes;
using orvane::engine::annotations::blob_codec::testing::decode_as;
using orvane::engine::annotations::blob_codec::testing::encode_ok;
using orvane::engine::annotations::blob_codec::testing::try_encode;
using test::hex;
using test::to_hex;

// Encode, decode, encode: the same bytes; the decoded value is returned.
template <class T>
T round_trip(const T& value, const char* name) {
  // The comparison is on bytes, not on values, so it also holds for values with members the format
  // leaves out; callers that expect full equality compare the returned value themselves.
  const Bytes first = encode_ok(value);
  auto decoded = decode_as<T>(first);
  EXPECT_TRUE(decoded.ok()) << name << ": " << decoded.failure().message;
  // A failed decode has already been recorded; the blank value lets the remaining cases run
  // without reading an absent result.
  if (!decoded.ok()) return T{};
  EXPECT_EQ(encode_ok(*decoded), first) << name;
  return std::move(decoded).value();
}

core::ExternalLocation location(std::string path, std::uint32_t start) {
  // The four numbers differ, so two that trade places cannot compare equal: start 10 gives 10, 19,
  // 12 and 15.
  return core::ExternalLocation{std::move(path), start, start + 9, start + 2, start + 5, std::nullopt};
}

ValueType nested(int levels, ValueType inner) {
  // Each pass adds one level around the innermost value, which is itself a level: nested(511,
  // number) is 512 levels deep.
  for (int i = 0; i < levels; ++i) inner = ValueType::secret(std::move(inner));
  return inner;
}

AnnotationType nested_array(int levels) {
  AnnotationType type = AnnotationType::simple("x");
  for (int i = 0; i < levels; ++i) type = AnnotationType::array(std::move(type));
  return type;
}

core::SecretMeta full_secret_meta() {
  core::SecretMeta meta;
  // The members that an empty record stores as a zero count or a zero tag are all filled here, so
  // one that the codec skipped would break the equality after a round trip. Optional texts appear
  // both set and absent.
  meta.when = {{"SecretWhenInCombat", "while in combat"}, {"SecretWhenUnitIsOther", std::nullopt}};
  meta.args = core::SecretArgs{core::SecretArgPolicy::AllowedWhenTainted, {"unit", "index"}};
  meta.aspects = {"Health", "Name"};
  meta.guard = core::SecretGuard{"value", core::SecretGuardKind::AnySecret};
  meta.unless = core::SecretExemption{"unit", {"player", "pet"}};
  meta.clears = core::SecretClears{{"P1", "P2"}, true, {{"unit", {"u1", "u2"}}}, "Enum.Value"};
  meta.restriction_guard = core::SecretRestrictionGuard{"Combat", std::nullopt};
  meta.satisfies = core::SecretSatisfies{"RequiresComparableUnitTokens", {{"a", {"b"}}}};
  meta.preconditions = {{"RequiresAccess", core::SecretFailure::Error, "doc"},
                        {"RequiresOther", std::nullopt, std::nullopt}};
  return meta;
}

TEST(TypeModelCodec, GoldenBytes) {
  // Called at once, so the finished shape is a constant that a case below can capture. The
  // location numbers run from 1 to 4, so their order can be read off the bytes.
  const auto shape_with_site = [] {
    core::TableShape shape;
    shape.fields = {{"k", ValueType::nil()}};
    shape.field_defs = {{"k", core::ExternalLocation{"a", 1, 2, 3, 4, std::nullopt}}};
    return shape;
  }();
  struct Case {
    const char* name;
    // A std::function rather than a function pointer, since the table shape case captures
    // shape_with_site and a capturing lambda does not convert to a pointer.
    std::function<Bytes()> encode;
    std::string bytes;
  };
  // Numbers are little-endian: kinds take four bytes, counts and lengths eight, and option tags
  // and bools one. A plain boolean is kind 2 with tag 0, while the literal true is kind 2, tag 1,
  // value 1. The global table id 2 is stored with 02 in the lowest byte and 10 in the highest, so
  // the global mark is bit 60 of the number.
  const std::vector<Case> cases = {
      {"boolean", [] { return encode_ok(ValueType::boolean()); }, "02 00 00 00 / 00"},
      {"boolean true", [] { return encode_ok(ValueType::boolean_literal(true)); }, "02 00 00 00 / 01 / 01"},
      {"boolean false", [] { return encode_ok(ValueType::boolean_literal(false)); }, "02 00 00 00 / 01 / 00"},
      {"function 5", [] { return encode_ok(ValueType::function(core::FunctionIndex(5))); },
       "05 00 00 00 / 01 / 05 00 00 00 00 00 00 00"},
      {"string ab", [] { return encode_ok(ValueType::string_literal("ab")); },
       "04 00 00 00 / 01 / 02 00 00 00 00 00 00 00 / 61 62"},
      {"string", [] { return encode_ok(ValueType::string()); }, "04 00 00 00 / 00"},
      {"union nil number", [] { return encode_ok(ValueType::union_unchecked({ValueType::nil(), ValueType::number()})); },
       "07 00 00 00 / 02 00 00 00 00 00 00 00 / 01 00 00 00 / 03 00 00 00"},
      {"empty union", [] { return encode_ok(ValueType::empty_union()); }, "07 00 00 00 / 00 00 00 00 00 00 00 00"},
      {"secret number", [] { return encode_ok(ValueType::secret(ValueType::number())); },
       "0F 00 00 00 / 03 00 00 00"},
      {"global table id", [] { return encode_ok(ValueType::table(core::TableIndex::global(2))); },
       "06 00 00 00 / 01 / 02 00 00 00 00 00 00 10"},
      {"table shape", [&] { return encode_ok(ValueType::table_shape(shape_with_site)); },
       "12 00 00 00 / 01 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 6B / 01 00 00 00 "
       "/ 01 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 6B / 01 00 00 00 00 00 00 00 61 "
       "/ 01 00 00 00 / 02 00 00 00 / 03 00 00 00 / 04 00 00 00"},
      {"annotation array of x", [] { return encode_ok(AnnotationType::array(AnnotationType::simple("x"))); },
       "02 00 00 00 / 00 00 00 00 / 01 00 00 00 00 00 00 00 / 78"},
      {"indexed access", [] { return encode_ok(AnnotationType(ty::IndexedAccess{"T", AnnotationType::simple("k")})); },
       "0A 00 00 00 / 01 00 00 00 00 00 00 00 54 / 00 00 00 00 / 01 00 00 00 00 00 00 00 6B"},
      {"empty secret meta", [] { return encode_ok(core::SecretMeta{}); },
       "00 00 00 00 00 00 00 00 / 00 / 00 00 00 00 00 00 00 00 / 00 / 00 / 00 / 00 / 00 / 00 00 00 00 00 00 00 00"},
      {"boxed empty secret meta", [] { return encode_ok(core::SecretMetaBox(core::SecretMeta{})); },
       "01 / 00 00 00 00 00 00 00 00 / 00 / 00 00 00 00 00 00 00 00 / 00 / 00 / 00 / 00 / 00 / 00 00 00 00 00 00 00 "
       "00"},
      {"no secret meta", [] { return encode_ok(core::SecretMetaBox()); }, "00"},
      {"precondition without failure",
       [] { return encode_ok(core::SecretPrecondition{"p", std::nullopt, std::nullopt}); },
       "01 00 00 00 00 00 00 00 70 / 00 / 00"},
      {"visibility protected",
       [] { return *platform::binary::encode_record([](Encoder& e) { encode_visibility(e, VISIBILITY_PROTECTED); }); },
       "02 00 00 00"},
  };
  for (const Case& c : cases) {
    // Both sides go through to_hex, so a mismatch prints as text, and the spacing and letter case
    // of the expected string do not matter.
    EXPECT_EQ(to_hex(c.encode()), to_hex(hex(c.bytes))) << c.name;
  }
  // Three lists with eight-byte counts and six optional members with one-byte tags: 24 + 6 = 30.
  EXPECT_EQ(encode_ok(core::SecretMeta{}).size(), 30u);
}

TEST(TypeModelCodec, ValueTypesRoundTripUnchanged) {
  core::FunctionShape shape;
  shape.params = {{"self", ValueType::table(core::TableIndex(3)), false}, {"n", ValueType::number(), true}};
  shape.returns = {ValueType::string_literal("ok"), ValueType::nil()};
  shape.is_vararg = true;
  // Some cases sit at the edge of what the layout holds: the table id uses all 64 bits, the empty
  // string literal is a present value of length 0 and must not turn into the plain string type,
  // and 512 levels is the deepest nesting accepted.
  const std::vector<std::pair<const char*, ValueType>> cases = {
      {"any", ValueType::any()},
      {"nil", ValueType::nil()},
      {"number", ValueType::number()},
      {"userdata", ValueType::userdata()},
      {"thread", ValueType::thread()},
      {"boolean false", ValueType::boolean_literal(false)},
      {"function", ValueType::function()},
      {"table", ValueType::table()},
      {"table id", ValueType::table(core::TableIndex(~std::uint64_t{0}))},
      {"empty string literal", ValueType::string_literal("")},
      {"intersection", ValueType::intersection({ValueType::table(core::TableIndex(1)), ValueType::function()})},
      {"type variable", ValueType::type_variable("T")},
      {"number literal", ValueType::number_literal("0x1F")},
      {"key of", ValueType::key_of("Frame")},
      {"case insensitive", ValueType::case_insensitive(ValueType::string_literal("Left"))},
      {"function sig", ValueType::function_sig(shape)},
      {"empty function sig", ValueType::function_sig(core::FunctionShape{})},
      {"deep mix", ValueType::secret(ValueType::case_insensitive(ValueType::opaque_alias(
                       "Unit", ValueType::union_unchecked({ValueType::string_literal("player"),
                                                           ValueType::function_sig(shape), ValueType::nil()}))))},
      {"512 levels", nested(511, ValueType::number())},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(round_trip(type, name), type) << name;
}

TEST(TypeModelCodec, UnstoredMembersReadBackEmpty) {
  core::TableShape shape;
  shape.fields = {{"z", ValueType::number()}, {"a", ValueType::string()}};  // stored order, not sorted
  shape.field_defs = {{"z", location("z.lua", 10)}, {"a", location("a.lua", 20)}};
  // Set so that its absence after decoding comes from the format and not from a blank input; the
  // key type, value type and closed flag below are set for the same reason.
  shape.field_defs[0].location.analyzed_in = "other.lua";
  shape.key_type = ValueType::string();
  shape.value_type = ValueType::number();
  shape.closed = true;
  const ValueType back = round_trip(ValueType::table_shape(shape), "table shape");
  // The kind is asserted before table_shape() is read, and the sizes before indexing, so a wrong
  // decode stops the test instead of reading past a list.
  ASSERT_TRUE(back.is(core::TypeKind::TableShape));
  const core::TableShape& read = back.table_shape();
  EXPECT_FALSE(read.key_type.has_value());
  EXPECT_FALSE(read.value_type.has_value());
  EXPECT_FALSE(read.closed);
  ASSERT_EQ(read.fields.size(), 2u);
  // The order given must be kept, not sorted: z stays before a, here and in field_defs.
  EXPECT_EQ(read.fields[0].name, "z");
  EXPECT_EQ(read.fields[1].name, "a");
  ASSERT_EQ(read.field_defs.size(), 2u);
  EXPECT_EQ(read.field_defs[0].name, "z");
  EXPECT_EQ(read.field_defs[0].location, location("z.lua", 10));  // analyzed_in absent
  EXPECT_EQ(read.field_defs[1].location, location("a.lua", 20));
}

TEST(TypeModelCodec, AnnotationTypesRoundTripUnchanged) {
  const std::vector<const char*> texts = {
      "string",
      "string|nil",
      "Frame[]",
      "table<string, number>",
      "`T`",
      "fun(a: string, b?: number, ...: any): boolean, string",
      "Frame!",
      "A & B",
      "{ name: string, [1]: number }",
      "...string",
      "keyof Frame",
      "(string, count: number)",
      "fun(cb: fun(x: integer): string[]): table<string, fun()>",
  };
  for (const char* text : texts) {
    const AnnotationType type = parse_annotation_type(text);
    EXPECT_EQ(round_trip(type, text), type) << text;
  }
  ty::Fun fun;
  fun.params = {ParamInfo{"x", AnnotationType::simple("number"), true, "the x"}};
  fun.is_vararg = true;
  // In the tuple the first position has a description and the second has none, so both states of
  // the tag are stored next to each other. The last case has 511 arrays around one name, the
  // deepest nesting accepted.
  const std::vector<std::pair<const char*, AnnotationType>> built = {
      {"indexed access", ty::IndexedAccess{"Frame", AnnotationType::simple("string")}},
      {"tuple with description", ty::Tuple{{{AnnotationType::simple("a"), "first"}, {AnnotationType::simple("b"), {}}},
                                           "pair"}},
      {"fun with description", fun},
      {"512 levels", nested_array(511)},
  };
  for (const auto& [name, type] : built) EXPECT_EQ(round_trip(type, name), type) << name;
}

TEST(TypeModelCodec, SecretMetaRoundTripsUnchanged) {
  EXPECT_EQ(round_trip(full_secret_meta(), "full"), full_secret_meta());
  EXPECT_EQ(round_trip(core::SecretMeta{}, "empty"), core::SecretMeta{});
  EXPECT_EQ(round_trip(core::SecretMetaBox(full_secret_meta()), "boxed"), core::SecretMetaBox(full_secret_meta()));
  // An absent box must stay absent: it is stored as the single byte 0, while a box around an empty
  // record is 1 followed by that record's 30 bytes.
  EXPECT_FALSE(round_trip(core::SecretMetaBox(), "absent"));
}

// Success gives the word "decoded", so one string comparison covers both outcomes, and input that
// was wrongly accepted prints as such.
template <class T>
std::string failure_of(const Bytes& bytes) {
  const auto result = decode_as<T>(bytes);
  return result.ok() ? std::string("decoded") : result.failure().message;
}

// Every reader failure of the type-model values, with its exact text.
TEST(TypeModelCodec, ReaderRefusals) {
  const std::string past_3 = "invalid value: integer `3`, expected variant index 0 <= i < 3";
  // Visibility is read by its own function, so it is decoded here directly instead of through
  // failure_of.
  const auto visibility = platform::binary::decode_bytes(hex("03 00 00 00"), decode_visibility);
  struct Case {
    const char* name;
    std::string got;
    std::string message;
  };
  // The two huge sizes fail in different ways. With the count 2^40 one nil is read and the next
  // member finds no bytes, while the string length 2^40 is refused against the size limit. Nesting
  // counts the innermost value, so 511 secret wrappers around a number decode and 512 do not. The
  // last case nests through the return list of a function signature (kind 17, no parameters, one
  // return), which shows that levels are counted across shapes as well.
  const std::vector<Case> cases = {
      {"value type 19", failure_of<ValueType>(hex("13 00 00 00")),
       "invalid value: integer `19`, expected variant index 0 <= i < 19"},
      {"annotation type 13", failure_of<AnnotationType>(hex("0D 00 00 00")),
       "invalid value: integer `13`, expected variant index 0 <= i < 13"},
      {"secret arg policy 3", failure_of<core::SecretArgPolicy>(hex("03 00 00 00")), past_3},
      {"secret guard kind 3", failure_of<core::SecretGuardKind>(hex("03 00 00 00")), past_3},
      {"secret failure 3", failure_of<core::SecretFailure>(hex("03 00 00 00")), past_3},
      {"visibility 3", visibility.ok() ? "decoded" : visibility.failure().message, past_3},
      {"policy inside a meta", failure_of<core::SecretMeta>(hex("00 00 00 00 00 00 00 00 / 01 / 03 00 00 00")), past_3},
      {"option tag 2", failure_of<ValueType>(hex("02 00 00 00 / 02")), "tag for enum is not valid, found 2"},
      {"meta tag 2", failure_of<core::SecretMetaBox>(hex("02")), "tag for enum is not valid, found 2"},
      {"bool 2", failure_of<ValueType>(hex("02 00 00 00 / 01 / 02")),
       "invalid u8 while decoding bool, expected 0 or 1, found 2"},
      {"vararg bool 2",
       failure_of<ValueType>(hex("11 00 00 00 / 00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 02")),
       "invalid u8 while decoding bool, expected 0 or 1, found 2"},
      {"count 2^40", failure_of<ValueType>(hex("07 00 00 00 / 00 00 00 00 00 01 00 00 / 01 00 00 00")),
       "io error: failed to fill whole buffer"},
      {"string of 2^40 bytes", failure_of<AnnotationType>(hex("00 00 00 00 / 00 00 00 00 00 01 00 00")),
       "the size limit has been reached"},
      {"bad utf8 literal", failure_of<ValueType>(hex("04 00 00 00 / 01 / 02 00 00 00 00 00 00 00 / 61 FF")),
       "string is not valid utf8: invalid utf-8 sequence at byte 1"},
      {"value nesting 512", failure_of<ValueType>(hex(test::repeated("0F 00 00 00 ", 511) + "03 00 00 00")), "decoded"},
      {"value nesting 513", failure_of<ValueType>(hex(test::repeated("0F 00 00 00 ", 512) + "03 00 00 00")),
       "value nesting deeper than 512 levels"},
      {"annotation nesting 513",
       failure_of<AnnotationType>(hex(test::repeated("02 00 00 00 ", 512) + "00 00 00 00 01 00 00 00 00 00 00 00 78")),
       "value nesting deeper than 512 levels"},
      {"nesting through shapes",
       failure_of<ValueType>(hex(test::repeated("11 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 ", 512) +
                                 "03 00 00 00")),
       "value nesting deeper than 512 levels"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.message) << c.name;
}

TEST(TypeModelCodec, TruncatedOrOverBudgetInputFailsCleanly) {
  core::TableShape shape;
  shape.fields = {{"f", ValueType::function_sig(core::FunctionShape{{{"a", ValueType::any(), true}}, {}, false})}};
  shape.field_defs = {{"f", location("x.lua", 1)}};
  const Bytes bytes = encode_ok(ValueType::union_unchecked(
      {ValueType::table_shape(shape), ValueType::opaque_alias("A", ValueType::string_literal("s"))}));
  // The loop stops one short of the full size: each proper prefix, the empty one included, must
  // report running out of bytes and no other error.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_EQ(failure_of<ValueType>(Bytes(bytes.begin(), bytes.begin() + size)),
              "io error: failed to fill whole buffer")
        << size;
  }
  // The second argument is the byte budget. A budget equal to the input size is enough; with one
  // byte less the decode fails although all the bytes are there.
  EXPECT_TRUE(decode_as<ValueType>(bytes, bytes.size()).ok());
  const auto short_budget = decode_as<ValueType>(bytes, bytes.size() - 1);
  ASSERT_FALSE(short_budget.ok());
  EXPECT_EQ(short_budget.failure().message, "the size limit has been reached");

  // A record that ends early must not be read as one whose trailing optional members are absent.
  const Bytes meta = encode_ok(full_secret_meta());
  for (std::size_t size = 0; size < meta.size(); ++size) {
    EXPECT_EQ(failure_of<core::SecretMeta>(Bytes(meta.begin(), meta.begin() + size)),
              "io error: failed to fill whole buffer")
        << size;
  }
}

TEST(TypeModelCodec, WriterRefusesWhatTheReaderWouldRefuse) {
  const auto failure_text = [](const auto& result) { return result.ok() ? std::string("encoded") : result.failure().message; };
  // 512 wrappers around the number make 513 levels, one past the limit the reader applies.
  EXPECT_EQ(failure_text(try_encode(nested(512, ValueType::number()))), "value nesting deeper than 512 levels");
  EXPECT_EQ(failure_text(try_encode(nested_array(512))), "value nesting deeper than 512 levels");
  // The byte position counts from the start of the string: "ok" fills 0 and 1, so the bad byte is
  // at 2. The message also names the member it came from.
  EXPECT_EQ(failure_text(try_encode(ValueType::union_unchecked({ValueType::string_literal("ok\xFF")}))),
            "string is not valid utf8: invalid utf-8 sequence at byte 2 in `ValueType::String`");
  EXPECT_EQ(failure_text(try_encode(parse_annotation_type("fun(a\xC3: number)"))),
            "string is not valid utf8: invalid utf-8 sequence at byte 1 in `ParamInfo::name`");
  core::SecretMeta meta;
  // The second aspect holds the first two bytes of a three-byte character. The position given is
  // where the unfinished character starts, so it is 0, and it counts within that aspect, not
  // across the list.
  meta.aspects = {"fine", "\xE2\x82"};
  EXPECT_EQ(failure_text(try_encode(meta)),
            "string is not valid utf8: invalid utf-8 sequence at byte 0 in `SecretMeta::aspects`");
  core::TableShape shape;
  // Only field_defs is filled, so the refusal comes from the path. Paths have their own message,
  // with no byte position or member name.
  shape.field_defs = {{"f", location("dir/\xFF.lua", 0)}};
  EXPECT_EQ(failure_text(try_encode(ValueType::table_shape(shape))), "path contains invalid UTF-8 characters");
}

}  // namespace
