// Stored form of the stub store.
#include "engine/pre_globals/blob/store_codec.hpp"

namespace orvane::engine::pre_globals::blob {

using analysis::model::PreResolvedGlobals;

// Both directions walk the same field list, so they meet the fields in one order; the name goes to
// write_value when writing and is ignored when reading.
void Codec<PreResolvedGlobals>::write(Encoder& e, const PreResolvedGlobals& value) {
  for_each_store_field(value, [&](const char* name, const auto& field) { write_value(e, field, name); });
}

void Codec<PreResolvedGlobals>::read(Decoder& d, PreResolvedGlobals& value) {
  for_each_store_field(value, [&](const char*, auto& field) { read_value(d, field); });
}

}  // namespace orvane::engine::pre_globals::blob
