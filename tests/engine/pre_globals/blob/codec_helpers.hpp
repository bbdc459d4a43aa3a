// Test helpers: encoding and decoding one value through its stored form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "engine/pre_globals/blob/value_codec.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"
#include "support/codec_bytes.hpp"

namespace orvane::engine::pre_globals::blob::testing {

using orvane::test::Bytes;

template <class T>
platform::Result<Bytes> try_encode(const T& value) {
  return platform::binary::encode_record([&](Encoder& e) { write_value(e, value, "value"); });
}

template <class T>
Bytes encode_ok(const T& value) {
  return orvane::test::encoded_ok([&](Encoder& e) { write_value(e, value, "value"); });
}

template <class T>
platform::Result<T> decode_as(const Bytes& bytes) {
  return platform::binary::decode_bytes(bytes, [](Decoder& d) {
    T value{};
    read_value(d, value);
    return value;
  });
}

// The failure text of decoding `bytes` as a T, or "decoded" when it decodes.
template <class T>
std::string failure_of(const Bytes& bytes) {
  auto decoded = decode_as<T>(bytes);
  return decoded.ok() ? std::string("decoded") : decoded.failure().message;
}

// Encode, decode, encode gives the same bytes; the decoded value is returned.
template <class T>
T round_trip(const T& value, const std::string& what) {
  const Bytes first = encode_ok(value);
  auto decoded = decode_as<T>(first);
  EXPECT_TRUE(decoded.ok()) << what << ": " << decoded.failure().message;
  if (!decoded.ok()) return T{};
  EXPECT_EQ(orvane::test::to_hex(encode_ok(*decoded)), orvane::test::to_hex(first)) << what;
  return std::move(decoded).value();
}

}  // namespace orvane::engine::pre_globals::blob::testing
