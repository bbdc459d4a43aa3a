// Stored form of a source location.
#include "engine/annotations/blob_codec/external_location_codec.hpp"

namespace orvane::engine::annotations::blob_codec {

// Writes a location as its path and four u32 values and reads them back in the same order, which
// is all that tells one value from the next.
void encode(platform::binary::Encoder& encoder, const core::ExternalLocation& location) {
  encoder.write_path(location.path);
  encoder.write_u32(location.start);
  encoder.write_u32(location.end);
  encoder.write_u32(location.name_start);
  encoder.write_u32(location.name_end);
}

void decode(platform::binary::Decoder& decoder, core::ExternalLocation& location) {
  location.path = decoder.read_string();
  location.start = decoder.read_u32();
  location.end = decoder.read_u32();
  location.name_start = decoder.read_u32();
  location.name_end = decoder.read_u32();
  // Cleared because the caller's object may already hold a value here.
  location.analyzed_in.reset();
}

}  // namespace orvane::engine::annotations::blob_codec
