// Test helpers: one value of the annotation records through its stored form and back;
// every record codec is included so the calls below see all their overloads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/annotations/blob_codec/annotation_type_codec.hpp"
#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/blob_codec/external_location_codec.hpp"
#include "engine/annotations/blob_codec/scan_index_codec.hpp"
#include "engine/annotations/blob_codec/secret_meta_codec.hpp"
#include "engine/annotations/blob_codec/value_type_codec.hpp"
#include "engine/annotations/blob_codec/visibility_codec.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"
#include "support/codec_bytes.hpp"

namespace orvane::engine::annotations::blob_codec::testing {

using orvane::test::Bytes;

template <class T>
platform::Result<std::vector<std::uint8_t>> try_encode(const T& value) {
  return platform::binary::encode_record([&](platform::binary::Encoder& e) { blob_codec::encode(e, value); });
}

// The bytes of `value`; a refusal fails the test.
template <class T>
Bytes encode_ok(const T& value) {
  return orvane::test::encoded_ok([&](platform::binary::Encoder& e) { blob_codec::encode(e, value); });
}

template <class T>
platform::Result<T> decode_as(const Bytes& bytes, std::uint64_t budget = platform::binary::STUB_DECODE_LIMIT) {
  return platform::binary::decode_bytes(
      bytes,
      [](platform::binary::Decoder& d) {
        T value;
        blob_codec::decode(d, value);
        return value;
      },
      budget);
}

}  // namespace orvane::engine::annotations::blob_codec::testing
