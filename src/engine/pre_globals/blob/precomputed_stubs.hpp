// The stub bundle of the main stub blob: the stub store followed by its scan index,
// encoded back to back with nothing between or around them.
#pragma once

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/pre_globals/blob/stub_scan_index.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

struct PrecomputedStubs {
  analysis::model::PreResolvedGlobals globals;
  StubScanIndex scan_index;
};

template <>
struct Codec<PrecomputedStubs> {
  static void write(Encoder& e, const PrecomputedStubs& value);
  static void read(Decoder& d, PrecomputedStubs& value);
};

}  // namespace orvane::engine::pre_globals::blob
