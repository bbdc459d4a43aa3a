// Stored form of a declared visibility: a u32 variant index, 0 public,
// 1 private, 2 protected.
#pragma once

#include "engine/annotations/annotation_block.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"

namespace orvane::engine::annotations::blob_codec {

// Named, not overloaded: a visibility is a byte in memory, like the stored flag bytes.
inline void encode_visibility(platform::binary::Encoder& encoder, Visibility visibility) {
  encoder.write_variant(visibility);
}
inline Visibility decode_visibility(platform::binary::Decoder& decoder) {
  return static_cast<Visibility>(decoder.read_variant(VISIBILITY_PROTECTED + 1));
}

}  // namespace orvane::engine::annotations::blob_codec
