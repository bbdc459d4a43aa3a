// Byte rules of the record codec: primitive layouts, the two encode passes, and
// the reader's refusals (tags, bools, indexes, budget, short data, nesting).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"

namespace {

using namespace orvane::platform;
using namespace orvane::platform::binary;
using Bytes = std::vector<std::uint8_t>;

// A refused encode is recorded as a non-fatal failure and comes back as an empty buffer, so
// callers can go on to compare bytes without looking at the result themselves.
Bytes encode_ok(const std::function<void(Encoder&)>& fn) {
  auto bytes = encode_record(fn);
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.failure().message);
  return bytes.ok() ? *bytes : Bytes{};
}

// Gives success a text of its own, "decoded", so a single string comparison covers both outcomes
// and a mismatch prints what really happened.
std::string decode_failure(const Bytes& bytes, const std::function<void(Decoder&)>& fn,
                           std::uint64_t budget = STUB_DECODE_LIMIT) {
  const Result<void> r = decode_bytes(bytes, fn, budget);
  return r.ok() ? "decoded" : r.failure().message;
}

// Hands its bytes over one at a time, so every read crosses runs.
class TrickleSource final : public ByteSource {
 public:
  explicit TrickleSource(const Bytes& bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> next() override {
    // An empty span means the end of the input. The position stays at the end, so asking again
    // gives the same answer.
    if (at_ == bytes_.size()) return {};
    return {bytes_.data() + at_++, 1};
  }

 private:
  // Borrowed, not copied: the spans handed out point into this vector, so it must outlive the
  // source and keep its size.
  const Bytes& bytes_;
  std::size_t at_ = 0;
};

// A small record using every primitive, in both directions.
struct Sample {
  std::uint8_t byte = 0;
  std::uint32_t word = 0;
  std::uint64_t wide = 0;
  bool flag = false;
  std::uint32_t variant = 0;
  std::string text;
  std::optional<std::string> maybe;
  std::vector<std::uint64_t> list;
  std::vector<std::string> texts;
  // Compares every field, and keeps an absent `maybe` apart from one holding an empty string,
  // which the round trip must preserve too.
  friend bool operator==(const Sample&, const Sample&) = default;
};

// The order of the writes is the format. The bytes carry no field names or type marks, so
// decode_sample has to make the matching reads in the same order; the names passed along only
// serve error texts.
void encode_sample(Encoder& e, const Sample& s) {
  e.write_u8(s.byte);
  e.write_u32(s.word);
  e.write_u64(s.wide);
  e.write_bool(s.flag);
  e.write_variant(s.variant);
  e.write_string(s.text, "Sample::text");
  e.write_optional_string(s.maybe, "Sample::maybe");
  e.write_sequence(s.list, [&](std::uint64_t v) { e.write_u64(v); });
  e.write_strings(s.texts, "Sample::texts");
}

Sample decode_sample(Decoder& d) {
  Sample s;
  s.byte = d.read_u8();
  s.word = d.read_u32();
  s.wide = d.read_u64();
  s.flag = d.read_bool();
  // Accepts 0 to 3. The writer is given no such bound, so a Sample whose variant is 4 or more
  // would encode but not decode.
  s.variant = d.read_variant(4);
  s.text = d.read_string();
  s.maybe = d.read_optional_string();
  // The callback fills each element in place through the reference, reading from the same decoder
  // that has just read the count.
  s.list = d.read_sequence<std::uint64_t>([&](std::uint64_t& v) { v = d.read_u64(); });
  s.texts = d.read_strings();
  return s;
}

TEST(CodecPrimitives, LayoutIsLittleEndianWithU64LengthsAndOneByteTags) {
  struct Case {
    const char* name;
    std::function<void(Encoder&)> encode;
    Bytes bytes;
  };
  // Each case pins exact bytes, since a round trip alone would not notice a layout change made on
  // both sides. The present option shows how the parts stack: tag 1, then the length 1 in eight
  // bytes, then 'x', ten bytes in all. The sequence is an eight-byte count of 2 and then its
  // elements with no padding.
  const std::vector<Case> cases = {
      {"u8", [](Encoder& e) { e.write_u8(0xAB); }, {0xAB}},
      {"u32", [](Encoder& e) { e.write_u32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
      {"u64", [](Encoder& e) { e.write_u64(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"bools", [](Encoder& e) { e.write_bool(false), e.write_bool(true); }, {0, 1}},
      {"variant", [](Encoder& e) { e.write_variant(18); }, {18, 0, 0, 0}},
      {"string", [](Encoder& e) { e.write_string("ab", "f"); }, {2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}},
      {"empty string", [](Encoder& e) { e.write_string("", "f"); }, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"path", [](Encoder& e) { e.write_path("a/b"); }, {3, 0, 0, 0, 0, 0, 0, 0, 'a', '/', 'b'}},
      {"absent", [](Encoder& e) { e.write_optional_string(std::nullopt, "f"); }, {0}},
      {"present", [](Encoder& e) { e.write_optional_string("x", "f"); }, {1, 1, 0, 0, 0, 0, 0, 0, 0, 'x'}},
      {"sequence",
       [](Encoder& e) { e.write_sequence(std::vector<std::uint8_t>{7, 9}, [&](std::uint8_t v) { e.write_u8(v); }); },
       {2, 0, 0, 0, 0, 0, 0, 0, 7, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_ok(c.encode), c.bytes) << c.name;
}

TEST(CodecPrimitives, RecordsRoundTripThroughWholeAndTrickledInput) {
  // The samples cover all defaults, the largest integers with multi-byte text, and strings far
  // longer than one small read. The second uses variant 3, the highest decode_sample accepts, and
  // the third holds a present but empty optional.
  const std::vector<Sample> samples = {
      Sample{},
      Sample{0xFF, 0xFFFFFFFF, ~std::uint64_t{0}, true, 3, "héllo ✓", "𝄞", {0, 1, 1ull << 63}, {"", "a", "bc"}},
      Sample{1, 2, 3, false, 1, std::string(100000, 'z'), std::string(""), {}, {std::string(70000, 'q')}},
  };
  for (const Sample& sample : samples) {
    const Bytes bytes = encode_ok([&](Encoder& e) { encode_sample(e, sample); });
    const auto whole = decode_bytes(bytes, decode_sample);
    ASSERT_TRUE(whole.ok()) << whole.failure().message;
    EXPECT_EQ(*whole, sample);
    // With one byte per run, a u64 has to be put together from eight runs, and multi-byte
    // characters are split between runs as well.
    TrickleSource trickle(bytes);
    const auto trickled = decode_with(trickle, decode_sample);
    ASSERT_TRUE(trickled.ok()) << trickled.failure().message;
    EXPECT_EQ(*trickled, sample);
  }
}

TEST(CodecPrimitives, EncodingRefusesBadTextAndDepthBeforeWritingAnything) {
  int passes = 0;
  // The first string is valid, so the refusal must come from the second and name its field. 0xC3
  // opens a two-byte sequence but '(' cannot continue it; the reported position is that of 0xC3,
  // byte 1 after the 'a'.
  const auto bad_text = encode_record([&](Encoder& e) {
    ++passes;
    e.write_string("ok", "Thing::first");
    e.write_string("a\xC3(b", "Thing::name");
  });
  ASSERT_FALSE(bad_text.ok());
  EXPECT_EQ(bad_text.failure().message, "string is not valid utf8: invalid utf-8 sequence at byte 1 in `Thing::name`");
  EXPECT_EQ(passes, 1);  // the write pass never ran

  const auto bad_path = encode_record([](Encoder& e) { e.write_path("dir/\xFF.lua"); });
  ASSERT_FALSE(bad_path.ok());
  EXPECT_EQ(bad_path.failure().message, "path contains invalid UTF-8 characters");

  // Surrogates and overlong forms are not UTF-8 either.
  for (const char* text : {"\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
    // In order: an encoded surrogate (U+D800), '/' spread over two bytes, and a value just past
    // the last code point U+10FFFF.
    EXPECT_FALSE(encode_record([&](Encoder& e) { e.write_string(text, "f"); }).ok()) << text;
  }

  // A std::function, because the lambda has to call itself by name. The guard lives until its call
  // returns, so nest(e, n) holds n levels open at the deepest point and writes n bytes, one for
  // each level.
  std::function<void(Encoder&, int)> nest = [&](Encoder& e, int levels) {
    const auto nesting = e.enter_nesting();
    e.write_u8(0);
    if (levels > 1) nest(e, levels - 1);
  };
  const auto deepest = encode_record([&](Encoder& e) { nest(e, 512); });
  ASSERT_TRUE(deepest.ok());
  EXPECT_EQ(deepest->size(), 512u);
  const auto too_deep = encode_record([&](Encoder& e) { nest(e, 513); });
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.failure().message, "value nesting deeper than 512 levels");
  // Levels left are given back: siblings at the limit are fine.
  EXPECT_TRUE(encode_record([&](Encoder& e) { nest(e, 512), nest(e, 512); }).ok());
}

TEST(CodecPrimitives, ReaderRefusalsCarryTheirFixedTexts) {
  // Little-endian, so the 1 at index 5 is worth 2^(8*5) = 2^40.
  const Bytes u64_2_40 = {0, 0, 0, 0, 0, 1, 0, 0};
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<void(Decoder&)> decode;
    std::string message;
  };
  // The two 2^40 cases end differently: a huge count fails only when the first element finds no
  // bytes, while a huge string length is refused against the budget at once. The last length,
  // 0x3FFFFFF9, is 2^30 - 7; with its own eight bytes it comes to 2^30 + 1, more than the default
  // budget allows. UTF-8 positions name the start of the bad sequence, so 0xE2 at byte 2 is
  // reported and not the 0x28 after it.
  const std::vector<Case> cases = {
      {"bool 2", {2}, [](Decoder& d) { d.read_bool(); }, "invalid u8 while decoding bool, expected 0 or 1, found 2"},
      {"option tag 2", {2}, [](Decoder& d) { d.read_optional_string(); }, "tag for enum is not valid, found 2"},
      {"option tag 255", {255}, [](Decoder& d) { d.read_option_tag(); }, "tag for enum is not valid, found 255"},
      {"variant one past", {3, 0, 0, 0}, [](Decoder& d) { d.read_variant(3); },
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"variant far past", {0xFF, 0xFF, 0xFF, 0xFF}, [](Decoder& d) { d.read_variant(19); },
       "invalid value: integer `4294967295`, expected variant index 0 <= i < 19"},
      {"short u32", {1, 2, 3}, [](Decoder& d) { d.read_u32(); }, "io error: failed to fill whole buffer"},
      {"empty input", {}, [](Decoder& d) { d.read_u8(); }, "io error: failed to fill whole buffer"},
      {"short string", {5, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}, [](Decoder& d) { d.read_string(); },
       "io error: failed to fill whole buffer"},
      {"invalid utf8", {4, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 0xE2, 0x28}, [](Decoder& d) { d.read_string(); },
       "string is not valid utf8: invalid utf-8 sequence at byte 2"},
      {"truncated utf8", {2, 0, 0, 0, 0, 0, 0, 0, 'a', 0xF0}, [](Decoder& d) { d.read_string(); },
       "string is not valid utf8: invalid utf-8 sequence at byte 1"},
      {"count 2^40", u64_2_40, [](Decoder& d) { d.read_sequence<std::uint64_t>([&](auto& v) { v = d.read_u64(); }); },
       "io error: failed to fill whole buffer"},
      {"string of 2^40 bytes", u64_2_40, [](Decoder& d) { d.read_string(); }, "the size limit has been reached"},
      {"string past the budget", {0xF9, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0}, [](Decoder& d) { d.read_string(); },
       "the size limit has been reached"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_failure(c.bytes, c.decode), c.message) << c.name;
}

TEST(CodecPrimitives, BudgetChargesEveryReadAndAStringsLengthBeforeItsBytes) {
  const Bytes text = encode_ok([](Encoder& e) { e.write_string("abcd", "f"); });
  const auto read_text = [](Decoder& d) { d.read_string(); };
  // The string costs 8 bytes of length and 4 of text, so a budget of 12 is used up exactly and
  // still passes.
  EXPECT_EQ(decode_failure(text, read_text, 12), "decoded");
  // The length takes 8 and leaves 3, too few for the 4 bytes of text.
  EXPECT_EQ(decode_failure(text, read_text, 11), "the size limit has been reached");
  // Here the length alone is already too much.
  EXPECT_EQ(decode_failure(text, read_text, 7), "the size limit has been reached");

  // One budget for everything a decoder reads.
  const Bytes words(16, 0);
  // 8 + 4 + 4 spends the whole 16; reads of different widths draw on the same sum.
  EXPECT_EQ(decode_failure(words, [](Decoder& d) { d.read_u64(), d.read_u32(), d.read_u32(); }, 16), "decoded");
  EXPECT_EQ(decode_failure(words, [](Decoder& d) { d.read_u64(), d.read_u64(); }, 15),
            "the size limit has been reached");
  // Only what is read is charged: 100 - 4 - 1 = 95. The other 11 bytes of input cost nothing, and
  // leaving them unread is no failure.
  const auto left = decode_bytes(words, [](Decoder& d) { d.read_u32(), d.read_u8(); return d.budget_left(); }, 100);
  ASSERT_TRUE(left.ok());
  EXPECT_EQ(*left, 95u);
}

TEST(CodecPrimitives, CountsReserveAtMostOneMebibyteOfElements) {
  // A count comes from the input and may be absurd, so it must not decide the allocation alone.
  // 2^40 elements of 8 bytes are cut to 2^20 / 8 = 131072, while the 10 below stays as it is.
  EXPECT_EQ(Decoder::reservation<std::uint64_t>(std::uint64_t{1} << 40), (1u << 20) / 8);
  EXPECT_EQ(Decoder::reservation<std::uint64_t>(10), 10u);
  // One element is 4 MiB, so dividing the mebibyte by its size gives 0; the reservation still has
  // to be 1.
  struct Big {
    char bytes[4 << 20];
  };
  EXPECT_EQ(Decoder::reservation<Big>(1000), 1u);
}

TEST(CodecPrimitives, ReaderRefusesTheSameNestingTheWriterRefuses) {
  // Every byte is a bool: 1 opens another level and 0 ends the chain. The guard is taken before
  // the read, so a level too many is refused before its byte is looked at.
  std::function<void(Decoder&)> nest = [&](Decoder& d) {
    const auto nesting = d.enter_nesting();
    if (d.read_bool()) nest(d);
  };
  // chain(3) is 1, 1, 0: one byte for each level. It needs at least one level, because back() on
  // an empty vector is undefined.
  const auto chain = [](std::size_t levels) {
    Bytes bytes(levels, 1);
    bytes.back() = 0;
    return bytes;
  };
  EXPECT_EQ(decode_failure(chain(512), nest), "decoded");
  EXPECT_EQ(decode_failure(chain(513), nest), "value nesting deeper than 512 levels");
}

}  // namespace
