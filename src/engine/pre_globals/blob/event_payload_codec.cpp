// Stored form of event payloads.
#include "engine/pre_globals/blob/event_payload_codec.hpp"

namespace orvane::engine::pre_globals::blob {

// Stores an event's payload and each of its parameters field by field, and reads them back in the
// same order. The payload codec handles its parameter list and secret predicates through the
// generic value functions.
void Codec<analysis::model::StoreEventPayload>::write(Encoder& e, const analysis::model::StoreEventPayload& value) {
  write_value(e, value.params, "EventPayload::params");
  e.write_optional_string(value.text, "EventPayload::text");
  write_value(e, value.secret_predicates, "EventPayload::secret_predicates");
}

void Codec<analysis::model::StoreEventPayload>::read(Decoder& d, analysis::model::StoreEventPayload& value) {
  read_value(d, value.params);
  value.text = d.read_optional_string();
  read_value(d, value.secret_predicates);
}

void Codec<annotations::EventPayloadParam>::write(Encoder& e, const annotations::EventPayloadParam& value) {
  e.write_string(value.name, "EventPayloadParam::name");
  e.write_string(value.type_name, "EventPayloadParam::type_name");
  // The flag sits between the type text and the optional description; moving it on one side only
  // would make the reader take other bytes for it.
  e.write_bool(value.nilable);
  e.write_optional_string(value.description, "EventPayloadParam::description");
}

void Codec<annotations::EventPayloadParam>::read(Decoder& d, annotations::EventPayloadParam& value) {
  value.name = d.read_string();
  value.type_name = d.read_string();
  value.nilable = d.read_bool();
  value.description = d.read_optional_string();
}

}  // namespace orvane::engine::pre_globals::blob
