// Stored form of the stub scan index and its records: fields in order, sequences as a u64
// count and the elements, a class field as name, type and visibility.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/annotations/scan_index.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"
#include "platform/result.hpp"

namespace orvane::engine::annotations::blob_codec {

void encode(platform::binary::Encoder& encoder, const StubScanIndex& index);
void encode(platform::binary::Encoder& encoder, const StubFunctionReturns& returns);
void encode(platform::binary::Encoder& encoder, const StubClass& stub_class);
void encode(platform::binary::Encoder& encoder, const Referrers& referrers);

// Decoding checks the format only; `StubScanIndex::validate` checks the invariants.
void decode(platform::binary::Decoder& decoder, StubScanIndex& index);
void decode(platform::binary::Decoder& decoder, StubFunctionReturns& returns);
void decode(platform::binary::Decoder& decoder, StubClass& stub_class);
void decode(platform::binary::Decoder& decoder, Referrers& referrers);

// The index as a whole byte string, and back.
platform::Result<std::vector<std::uint8_t>> encode_scan_index_bytes(const StubScanIndex& index);
platform::Result<StubScanIndex> decode_scan_index_bytes(std::span<const std::uint8_t> bytes);

}  // namespace orvane::engine::annotations::blob_codec
