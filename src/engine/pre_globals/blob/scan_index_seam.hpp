// The scan index that follows the store in the main stub blob. The scanned globals
// inside it keep the global scan's own codec; the other records, their codec and the
// index's consistency check belong to the class scan, and this is where they plug in.
// Until they do, the index holds what the loader reads of it, and the class scan's
// four lists are stored only in their empty form (empty lists, `offsets` holding the
// single 0): writing class names is refused, and reading any of them fails.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

struct StubScanIndex {
  // The annotated stub globals, in scan order.
  std::vector<annotations::ExternalGlobal> annotated;
  // The names of the declared stub classes, in scan order.
  std::vector<std::string> class_names;
  friend bool operator==(const StubScanIndex&, const StubScanIndex&) = default;
};

template <>
struct Codec<StubScanIndex> {
  static void write(Encoder& e, const StubScanIndex& value);
  static void read(Decoder& d, StubScanIndex& value);
};

// The index's own consistency check, run after decoding: a message naming the
// fault, or nothing.
std::optional<std::string> validate(const StubScanIndex& index);

// What the loader reads of the index.
std::span<const annotations::ExternalGlobal> annotated_globals(const StubScanIndex& index);
std::span<const std::string> stub_class_names(const StubScanIndex& index);

}  // namespace orvane::engine::pre_globals::blob
