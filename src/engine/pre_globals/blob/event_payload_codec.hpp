// Stored form of an event's payload in the store's `event_types`: its parameters
// (name, type text, nilable, optional description), an optional text and its
// secret predicates.
#pragma once

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/event_payload.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

template <>
struct Codec<analysis::model::StoreEventPayload> {
  static void write(Encoder& e, const analysis::model::StoreEventPayload& value);
  static void read(Decoder& d, analysis::model::StoreEventPayload& value);
};

template <>
struct Codec<annotations::EventPayloadParam> {
  static void write(Encoder& e, const annotations::EventPayloadParam& value);
  static void read(Decoder& d, annotations::EventPayloadParam& value);
};

}  // namespace orvane::engine::pre_globals::blob
