// The class scan's stub scan index as the record that follows the store in the main stub blob.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/blob_codec/scan_index_codec.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

using annotations::StubScanIndex;

// The index keeps its own codec (annotations::blob_codec).
template <>
struct Codec<StubScanIndex> : TypeModelCodec<StubScanIndex> {};

// The index's own consistency check, run after decoding: a message naming the
// fault, or nothing.
std::optional<std::string> validate(const StubScanIndex& index);

// The names of the index's stub classes, in index order (repeats kept).
std::vector<std::string> stub_class_names(const StubScanIndex& index);

}  // namespace orvane::engine::pre_globals::blob
