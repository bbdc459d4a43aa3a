// Stored form of the inferred type ValueType and its shapes: a u32 variant
// index (the TypeKind) and the variant's payload, nested values in place.
// A TableShape stores only its fields and field sites; it reads back without
// key or value type and open.
#pragma once

#include "core/value_type.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"

namespace orvane::engine::annotations::blob_codec {

void encode(platform::binary::Encoder& encoder, const core::ValueType& type);
void encode(platform::binary::Encoder& encoder, const core::FunctionShape& shape);
void encode(platform::binary::Encoder& encoder, const core::ShapeParam& param);
void encode(platform::binary::Encoder& encoder, const core::TableShape& shape);

void decode(platform::binary::Decoder& decoder, core::ValueType& type);
void decode(platform::binary::Decoder& decoder, core::FunctionShape& shape);
void decode(platform::binary::Decoder& decoder, core::ShapeParam& param);
void decode(platform::binary::Decoder& decoder, core::TableShape& shape);

}  // namespace orvane::engine::annotations::blob_codec
