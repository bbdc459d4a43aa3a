// Stored form of the parsed annotation type: a u32 variant index (the
// AnnotationKind) and the variant's payload, nested types in place; with the
// signature parameter ParamInfo and the tuple position TuplePosition.
#pragma once

#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"

namespace orvane::engine::annotations::blob_codec {

void encode(platform::binary::Encoder& encoder, const AnnotationType& type);
void encode(platform::binary::Encoder& encoder, const ParamInfo& param);
void encode(platform::binary::Encoder& encoder, const TuplePosition& position);

void decode(platform::binary::Decoder& decoder, AnnotationType& type);
void decode(platform::binary::Decoder& decoder, ParamInfo& param);
void decode(platform::binary::Decoder& decoder, TuplePosition& position);
// A sequence of types (the form Encoder::write_sequence gives a vector of them).
std::vector<AnnotationType> decode_types(platform::binary::Decoder& decoder);

}  // namespace orvane::engine::annotations::blob_codec
