// Stored form of the stub store PreResolvedGlobals: exactly its 30 stored fields in
// stored order; every working field reads back empty and every cache unset.
#pragma once

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

template <>
struct Codec<analysis::model::PreResolvedGlobals> {
  static void write(Encoder& e, const analysis::model::PreResolvedGlobals& value);
  static void read(Decoder& d, analysis::model::PreResolvedGlobals& value);
};

}  // namespace orvane::engine::pre_globals::blob
