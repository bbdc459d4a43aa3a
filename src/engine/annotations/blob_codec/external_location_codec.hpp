// Stored form of a source location: path, start, end, name start, name end;
// `analyzed_in` is never stored and reads back absent.
#pragma once

#include "core/external_location.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"

namespace orvane::engine::annotations::blob_codec {

void encode(platform::binary::Encoder& encoder, const core::ExternalLocation& location);
void decode(platform::binary::Decoder& decoder, core::ExternalLocation& location);

}  // namespace orvane::engine::annotations::blob_codec
