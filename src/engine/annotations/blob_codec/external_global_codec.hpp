// Stored form of the scanned global record: its 42 stored fields in order, with the
// global kind, the field value kind and the overload signature it holds. A list of
// records is a u64 count and the records back to back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"
#include "platform/result.hpp"

namespace orvane::engine::annotations::blob_codec {

// Memory-only fields are not written; a decoded record has them blank. Texts are checked
// on the size pass: a bad path fails with the codec's path text, any other text with its
// invalid-string text, and nesting past the codec's limit names the record and its file.
void encode(platform::binary::Encoder& encoder, const ExternalGlobal& global);
void encode(platform::binary::Encoder& encoder, const GlobalKind& kind);
void encode(platform::binary::Encoder& encoder, const FieldValueKind& kind);
void encode(platform::binary::Encoder& encoder, const OverloadSig& overload);

void decode(platform::binary::Decoder& decoder, ExternalGlobal& global);
void decode(platform::binary::Decoder& decoder, GlobalKind& kind);
void decode(platform::binary::Decoder& decoder, FieldValueKind& kind);
void decode(platform::binary::Decoder& decoder, OverloadSig& overload);

void encode_global_list(platform::binary::Encoder& encoder, const std::vector<ExternalGlobal>& globals);
std::vector<ExternalGlobal> decode_global_list(platform::binary::Decoder& decoder);

// One list as a whole byte string, and back (no partial list on failure).
platform::Result<std::vector<std::uint8_t>> encode_global_list_bytes(const std::vector<ExternalGlobal>& globals);
platform::Result<std::vector<ExternalGlobal>> decode_global_list_bytes(std::span<const std::uint8_t> bytes);

}  // namespace orvane::engine::annotations::blob_codec
