// Decoding straight out of a zstd stream, inline and with the decompression on a thread of its
// own (both must answer alike): records larger than the read buffer, several frames, and
// damaged, cut or short compressed data.
#include "platform/binary/zstd_source.hpp"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary/encoder.hpp"

namespace {

using namespace orvane::platform;
using namespace orvane::platform::binary;
using Bytes = std::vector<std::uint8_t>;

Bytes compress(const Bytes& payload) {
  // The bound is the worst case for this payload size, so the call cannot run out of room. The
  // buffer is then cut to the n bytes really written.
  Bytes out(ZSTD_compressBound(payload.size()));
  const std::size_t n = ZSTD_compress(out.data(), out.size(), payload.data(), payload.size(), 9);
  EXPECT_FALSE(ZSTD_isError(n));
  out.resize(n);
  return out;
}

// Takes the first part by value so it can be extended and returned. Frames placed back to back
// form one valid zstd stream.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three strings, the middle one far larger than the 64 KiB buffer, then a u64.
struct Payload {
  std::vector<std::string> texts;
  std::uint64_t tail = 0;
  friend bool operator==(const Payload&, const Payload&) = default;
};

// Takes the encode as a success, which holds as long as the texts are valid UTF-8. decode_payload
// must read in this same order.
Bytes encode_payload(const Payload& p) {
  return *encode_record([&](Encoder& e) {
    e.write_strings(p.texts, "texts");
    e.write_u64(p.tail);
  });
}

Payload decode_payload(Decoder& d) {
  Payload p;
  p.texts = d.read_strings();
  p.tail = d.read_u64();
  return p;
}

Payload sample() {
  std::string big;
  // The remainders jump about (0, 7919, 5831, 3743, ...), so the text does not shrink to almost
  // nothing when compressed. The largest product, 49999 * 7919, is about 396 million and fits an
  // int.
  for (int i = 0; i < 50000; ++i) big += std::to_string(i * 7919 % 10007) + ",";
  return Payload{{"first", big, "ünïcödé"}, 0xDEADBEEFCAFEF00D};
}

struct Decoding {
  const char* name;
  // A plain function pointer, so the lambdas given for it below can capture nothing.
  Result<Payload> (*decode)(const Bytes& compressed);
};

// Each TEST_P body runs once for each decoding and reaches it only through decode, so both are
// held to the same expectations.
class ZstdSourceTest : public ::testing::TestWithParam<Decoding> {
 protected:
  static Result<Payload> decode(const Bytes& compressed) { return GetParam().decode(compressed); }
};

INSTANTIATE_TEST_SUITE_P(
    Decodings, ZstdSourceTest,
    ::testing::Values(Decoding{"inline", [](const Bytes& c) { return decode_zstd(c, decode_payload); }},
                      Decoding{"read_ahead", [](const Bytes& c) { return decode_zstd_read_ahead(c, decode_payload); }}),
    [](const ::testing::TestParamInfo<Decoding>& info) { return std::string(info.param.name); });

TEST_P(ZstdSourceTest, DecodesRecordsAcrossBufferRunsAndFrames) {
  const Payload expected = sample();
  const Bytes payload = encode_payload(expected);
  // Guards the test itself: with a smaller payload everything could fit in one buffer fill and the
  // crossing would go untested.
  ASSERT_GT(payload.size(), 3 * DECODE_READ_BUFFER_SIZE);

  const auto whole = decode(compress(payload));
  ASSERT_TRUE(whole.ok()) << whole.failure().message;
  EXPECT_EQ(*whole, expected);

  // The payload split over two frames reads the same.
  const std::size_t cut = payload.size() / 3;
  // A third of the way in falls inside the big string, since only the count, the short first
  // string and a length come before it. One string therefore has to be joined from two frames.
  const Bytes two_frames = concat(compress(Bytes(payload.begin(), payload.begin() + cut)),
                                  compress(Bytes(payload.begin() + cut, payload.end())));
  const auto split = decode(two_frames);
  ASSERT_TRUE(split.ok()) << split.failure().message;
  EXPECT_EQ(*split, expected);

  // Whatever follows the records is never read.
  const auto trailing = decode(concat(compress(payload), Bytes{'j', 'u', 'n', 'k'}));
  ASSERT_TRUE(trailing.ok()) << trailing.failure().message;
  EXPECT_EQ(*trailing, expected);
}

TEST_P(ZstdSourceTest, DamagedOrShortStreamsFailAsReadErrors) {
  const Bytes payload = encode_payload(sample());
  const Bytes frame = compress(payload);
  struct Case {
    const char* name;
    Bytes compressed;
    std::string message;  // exact, or a prefix when it ends in a space
  };
  // The cut header keeps 3 bytes, fewer than the four of zstd's magic number. The short payload is
  // a whole, valid frame whose content lacks the last byte of the u64, so the record reader
  // notices it and not the decompressor. Empty input likewise counts as a stream that ended, not
  // as a cut frame.
  const std::vector<Case> cases = {
      {"cut frame", Bytes(frame.begin(), frame.begin() + frame.size() / 2), "io error: incomplete frame"},
      {"cut header", Bytes(frame.begin(), frame.begin() + 3), "io error: incomplete frame"},
      {"not zstd", Bytes{'n', 'o', 't', ' ', 'z', 's', 't', 'd', '!'}, "io error: "},
      {"short payload", compress(Bytes(payload.begin(), payload.begin() + payload.size() - 1)),
       "io error: failed to fill whole buffer"},
      {"nothing", Bytes{}, "io error: failed to fill whole buffer"},
  };
  for (const Case& c : cases) {
    const auto r = decode(c.compressed);
    ASSERT_FALSE(r.ok()) << c.name;
    // rfind with position 0 matches only at the start, which makes it a prefix check. The size
    // check then asks for some text after the prefix.
    if (c.message.back() == ' ') {
      EXPECT_EQ(r.failure().message.rfind(c.message, 0), 0u) << c.name << ": " << r.failure().message;
      EXPECT_GT(r.failure().message.size(), c.message.size()) << c.name;
    } else {
      EXPECT_EQ(r.failure().message, c.message) << c.name;
    }
  }
}

TEST_P(ZstdSourceTest, FlippedBytesNeverCrash) {
  const Bytes frame = compress(encode_payload(sample()));
  // Steps evenly through the frame, starting with its first byte, for at most 64 positions: a
  // frame of 6400 bytes gives a step of 101 and exactly 64 rounds.
  for (std::size_t at = 0; at < frame.size(); at += 1 + frame.size() / 64) {
    Bytes damaged = frame;
    damaged[at] ^= 0x5A;
    const auto r = decode(damaged);
    // Success is allowed, because a changed byte can still leave a stream that decodes. Only the
    // kind of failure is fixed.
    if (!r.ok()) {
      EXPECT_EQ(r.failure().message.rfind("io error: ", 0), 0u) << r.failure().message;
    }
  }
}

}  // namespace
