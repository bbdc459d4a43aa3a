// The stub bundle's stored form.
#include "engine/pre_globals/blob/precomputed_stubs.hpp"

#include "engine/pre_globals/blob/store_codec.hpp"

namespace orvane::engine::pre_globals::blob {

// Stores the bundle by running the store's codec and then the scan index's on the same encoder; no
// length or tag marks where the second part starts, so reading keeps this order.
void Codec<PrecomputedStubs>::write(Encoder& e, const PrecomputedStubs& value) {
  Codec<analysis::model::PreResolvedGlobals>::write(e, value.globals);
  Codec<StubScanIndex>::write(e, value.scan_index);
}

void Codec<PrecomputedStubs>::read(Decoder& d, PrecomputedStubs& value) {
  Codec<analysis::model::PreResolvedGlobals>::read(d, value.globals);
  Codec<StubScanIndex>::read(d, value.scan_index);
}

}  // namespace orvane::engine::pre_globals::blob
