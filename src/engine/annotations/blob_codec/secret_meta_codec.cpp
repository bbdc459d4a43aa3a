// Stored form of SecretMeta and its parts.
#include "engine/annotations/blob_codec/secret_meta_codec.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane::engine::annotations::blob_codec {

using platform::binary::Decoder;
using platform::binary::Encoder;

namespace {

// Writes secret metadata and its parts to an encoder and rebuilds them from a decoder, with one
// encode and one decode for each type. The four small templates at the top adapt optional and
// vector members to the coder's callbacks, and the element type picks the overload that runs
// inside. Control thus descends from the box to the metadata record, then to its parts, and from
// those to bindings and enumerations. Both directions have to list the fields in the same order,
// since the bytes do not say which field comes next.
template <class T>
void encode_optional(Encoder& encoder, const std::optional<T>& value) {
  encoder.write_optional(value, [&](const T& v) { encode(encoder, v); });
}

// The element's overload has to be declared before this template. The element types live in
// another namespace, so argument-dependent lookup would not find an overload of this namespace
// that is declared only further down; the header's declarations meet that need.
template <class T>
void encode_list(Encoder& encoder, const std::vector<T>& values) {
  encoder.write_sequence(values, [&](const T& v) { encode(encoder, v); });
}

// The type appears only in the return value, so it can't be deduced and callers name it
// explicitly.
template <class T>
std::optional<T> decode_optional(Decoder& decoder) {
  return decoder.read_optional<T>([&](T& v) { decode(decoder, v); });
}

template <class T>
std::vector<T> decode_list(Decoder& decoder) {
  return decoder.read_sequence<T>([&](T& v) { decode(decoder, v); });
}

// The three secret enumerations have three unit variants each.
template <class E>
void decode_enum(Decoder& decoder, E& value) {
  // The 3 is the number of variants, not the highest index: the indexes are 0, 1 and 2. An
  // enumeration that gains a variant can no longer share this count.
  value = static_cast<E>(decoder.read_variant(3));
}

}  // namespace

// Absent and empty members still take their place in the stream. A value with nothing set writes
// three zero counts, for the lists, and six absent tags, for the optionals, so the reader meets
// the same sequence of members each time.
void encode(Encoder& encoder, const core::SecretMeta& meta) {
  encode_list(encoder, meta.when);
  encode_optional(encoder, meta.args);
  encoder.write_strings(meta.aspects, "SecretMeta::aspects");
  encode_optional(encoder, meta.guard);
  encode_optional(encoder, meta.unless);
  encode_optional(encoder, meta.clears);
  encode_optional(encoder, meta.restriction_guard);
  encode_optional(encoder, meta.satisfies);
  encode_list(encoder, meta.preconditions);
}

void encode(Encoder& encoder, const core::SecretMetaBox& meta) {
  // The box is not a std::optional, so its tag is written by hand. An empty box is that tag alone.
  encoder.write_option_tag(static_cast<bool>(meta));
  // Dereferencing selects the overload for the record itself instead of this one.
  if (meta) encode(encoder, *meta);
}

void encode(Encoder& encoder, const core::SecretPredicate& predicate) {
  encoder.write_string(predicate.name, "SecretPredicate::name");
  encoder.write_optional_string(predicate.doc, "SecretPredicate::doc");
}

void encode(Encoder& encoder, const core::SecretArgs& args) {
  encode(encoder, args.policy);
  encoder.write_strings(args.params, "SecretArgs::params");
}

void encode(Encoder& encoder, const core::SecretGuard& guard) {
  encoder.write_string(guard.param, "SecretGuard::param");
  encode(encoder, guard.kind);
}

void encode(Encoder& encoder, const core::SecretExemption& exemption) {
  encoder.write_string(exemption.param, "SecretExemption::param");
  encoder.write_strings(exemption.values, "SecretExemption::values");
}

// The flag and the predicate list are stored independently: a set flag does not drop the list, and
// the two are not compared.
void encode(Encoder& encoder, const core::SecretClears& clears) {
  encoder.write_strings(clears.predicates, "SecretClears::predicates");
  encoder.write_bool(clears.all);
  encode_list(encoder, clears.bindings);
  encoder.write_optional_string(clears.equals, "SecretClears::equals");
}

// Both the clears and the satisfies records hold lists of these, so a change to this layout alters
// the stored form of both.
void encode(Encoder& encoder, const core::SecretArgBinding& binding) {
  encoder.write_string(binding.guard_param, "SecretArgBinding::guard_param");
  encoder.write_strings(binding.callee_params, "SecretArgBinding::callee_params");
}

void encode(Encoder& encoder, const core::SecretRestrictionGuard& guard) {
  encoder.write_string(guard.restriction, "SecretRestrictionGuard::restriction");
  encoder.write_optional_string(guard.equals, "SecretRestrictionGuard::equals");
}

void encode(Encoder& encoder, const core::SecretSatisfies& satisfies) {
  encoder.write_string(satisfies.precondition, "SecretSatisfies::precondition");
  encode_list(encoder, satisfies.bindings);
}

// The failure is an optional enumeration: a present one with value 2 is written as a present tag
// and then index 2, while an absent one is the tag alone, followed directly by the doc.
void encode(Encoder& encoder, const core::SecretPrecondition& precondition) {
  encoder.write_string(precondition.name, "SecretPrecondition::name");
  encode_optional(encoder, precondition.failure);
  encoder.write_optional_string(precondition.doc, "SecretPrecondition::doc");
}

// The stored index is the enumerator's own numeric value. Reordering the enumerators would give
// bytes already written another meaning, and decoding would not notice as long as the index stays
// in range.
void encode(Encoder& encoder, core::SecretArgPolicy policy) { encoder.write_variant(static_cast<std::uint32_t>(policy)); }
void encode(Encoder& encoder, core::SecretGuardKind kind) { encoder.write_variant(static_cast<std::uint32_t>(kind)); }
void encode(Encoder& encoder, core::SecretFailure failure) { encoder.write_variant(static_cast<std::uint32_t>(failure)); }

void decode(Decoder& decoder, core::SecretMeta& meta) {
  meta.when = decode_list<core::SecretPredicate>(decoder);
  meta.args = decode_optional<core::SecretArgs>(decoder);
  meta.aspects = decoder.read_strings();
  meta.guard = decode_optional<core::SecretGuard>(decoder);
  meta.unless = decode_optional<core::SecretExemption>(decoder);
  meta.clears = decode_optional<core::SecretClears>(decoder);
  meta.restriction_guard = decode_optional<core::SecretRestrictionGuard>(decoder);
  meta.satisfies = decode_optional<core::SecretSatisfies>(decoder);
  meta.preconditions = decode_list<core::SecretPrecondition>(decoder);
}

void decode(Decoder& decoder, core::SecretMetaBox& meta) {
  // Done before the tag is read, so an absent record leaves the box empty instead of keeping its
  // earlier contents.
  meta.reset();
  if (!decoder.read_option_tag()) return;
  // The record is read into a local and boxed only once it is complete, so the box stays empty
  // while its parts are being decoded.
  core::SecretMeta value;
  decode(decoder, value);
  meta = core::SecretMetaBox(std::move(value));
}

void decode(Decoder& decoder, core::SecretPredicate& predicate) {
  predicate.name = decoder.read_string();
  predicate.doc = decoder.read_optional_string();
}

void decode(Decoder& decoder, core::SecretArgs& args) {
  // The policy is a plain enumeration, not an optional, so no tag comes before its index.
  decode(decoder, args.policy);
  args.params = decoder.read_strings();
}

void decode(Decoder& decoder, core::SecretGuard& guard) {
  guard.param = decoder.read_string();
  decode(decoder, guard.kind);
}

void decode(Decoder& decoder, core::SecretExemption& exemption) {
  exemption.param = decoder.read_string();
  exemption.values = decoder.read_strings();
}

void decode(Decoder& decoder, core::SecretClears& clears) {
  clears.predicates = decoder.read_strings();
  clears.all = decoder.read_bool();
  clears.bindings = decode_list<core::SecretArgBinding>(decoder);
  clears.equals = decoder.read_optional_string();
}

// Called once per element by the list helper, for the bindings of both clears and satisfies.
void decode(Decoder& decoder, core::SecretArgBinding& binding) {
  binding.guard_param = decoder.read_string();
  binding.callee_params = decoder.read_strings();
}

void decode(Decoder& decoder, core::SecretRestrictionGuard& guard) {
  guard.restriction = decoder.read_string();
  guard.equals = decoder.read_optional_string();
}

void decode(Decoder& decoder, core::SecretSatisfies& satisfies) {
  satisfies.precondition = decoder.read_string();
  satisfies.bindings = decode_list<core::SecretArgBinding>(decoder);
}

void decode(Decoder& decoder, core::SecretPrecondition& precondition) {
  precondition.name = decoder.read_string();
  // The explicit type leads to the enumeration overload below, which runs only when the tag says a
  // failure is present.
  precondition.failure = decode_optional<core::SecretFailure>(decoder);
  precondition.doc = decoder.read_optional_string();
}

void decode(Decoder& decoder, core::SecretArgPolicy& policy) { decode_enum(decoder, policy); }
void decode(Decoder& decoder, core::SecretGuardKind& kind) { decode_enum(decoder, kind); }
void decode(Decoder& decoder, core::SecretFailure& failure) { decode_enum(decoder, failure); }

}  // namespace orvane::engine::annotations::blob_codec
