// The scan index: the scanned globals through their own codec, the class scan's
// lists in their empty form until its codec plugs in.
#include "engine/pre_globals/blob/scan_index_seam.hpp"

#include <cstdint>

#include "engine/annotations/blob_codec/external_global_codec.hpp"

namespace orvane::engine::pre_globals::blob {

namespace {
constexpr const char* UNREADABLE_INDEX = "the scan index holds records this build cannot read";
}  // namespace

void Codec<StubScanIndex>::write(Encoder& e, const StubScanIndex& value) {
  if (!value.class_names.empty()) {
    throw platform::binary::EncodeError("the scan index holds records this build cannot write");
  }
  annotations::blob_codec::encode_global_list(e, value.annotated);
  e.write_count(0);  // returns
  e.write_count(0);  // classes
  e.write_count(0);  // class_paths
  e.write_count(0);  // referrers: names
  e.write_count(1);  // referrers: offsets, the single 0
  e.write_u32(0);
  e.write_count(0);  // referrers: edges
}

void Codec<StubScanIndex>::read(Decoder& d, StubScanIndex& value) {
  value = StubScanIndex{};
  value.annotated = annotations::blob_codec::decode_global_list(d);
  for (int list = 0; list < 4; ++list) {
    if (d.read_count() != 0) throw platform::binary::DecodeError(UNREADABLE_INDEX);
  }
  if (d.read_count() != 1 || d.read_u32() != 0) throw platform::binary::DecodeError(UNREADABLE_INDEX);
  if (d.read_count() != 0) throw platform::binary::DecodeError(UNREADABLE_INDEX);
}

std::optional<std::string> validate(const StubScanIndex&) { return std::nullopt; }

std::span<const annotations::ExternalGlobal> annotated_globals(const StubScanIndex& index) { return index.annotated; }
std::span<const std::string> stub_class_names(const StubScanIndex& index) { return index.class_names; }

}  // namespace orvane::engine::pre_globals::blob
