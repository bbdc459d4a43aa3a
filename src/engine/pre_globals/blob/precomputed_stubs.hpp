// The stub bundle of the main stub blob: the stub store followed by its scan index,
// encoded back to back with nothing between or around them.
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/pre_globals/blob/stub_scan_index.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

struct PrecomputedStubs {
  analysis::model::PreResolvedGlobals globals;
  StubScanIndex scan_index;

  // Every path the bundle stores, in this order: the symbol, function, class, alias,
  // field and event locations, the scanned globals' source paths, the scan index's
  // class paths, then the field definitions of the table shapes in the store's types.
  void for_each_path(const std::function<void(const std::string& path)>& visit) const;
  // The same paths, each replaced by what `rewrite` leaves in it. A shared location
  // map is first made the bundle's own (its base copied once).
  void for_each_path_mut(const std::function<void(std::string& path)>& rewrite);
};

template <>
struct Codec<PrecomputedStubs> {
  static void write(Encoder& e, const PrecomputedStubs& value);
  static void read(Decoder& d, PrecomputedStubs& value);
};

}  // namespace orvane::engine::pre_globals::blob
