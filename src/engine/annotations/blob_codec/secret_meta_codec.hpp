// Stored form of the secret-value metadata SecretMeta with its parts, and of
// the three secret enumerations (u32 variant indexes, three variants each).
// Holders keep the metadata as an optional box: a tag byte, then the record.
#pragma once

#include "core/secrets.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"

namespace orvane::engine::annotations::blob_codec {

// Declares an encode and decode pair for each secret metadata type, so callers and the generic
// list and optional helpers choose the stored form by argument type alone. The pairs nest: the box
// overload hands over to the metadata record, which hands over to its parts. Encoding leaves its
// value unchanged and appends to the encoder, while decoding fills an object the caller supplies.
// A new part type needs both overloads here, so that they are visible to the helpers that call
// them.
void encode(platform::binary::Encoder& encoder, const core::SecretMeta& meta);
// For holders whose metadata may be missing; the plain record overload writes no tag, so the two
// forms are not interchangeable when reading back.
void encode(platform::binary::Encoder& encoder, const core::SecretMetaBox& meta);
void encode(platform::binary::Encoder& encoder, const core::SecretPredicate& predicate);
void encode(platform::binary::Encoder& encoder, const core::SecretArgs& args);
void encode(platform::binary::Encoder& encoder, const core::SecretGuard& guard);
void encode(platform::binary::Encoder& encoder, const core::SecretExemption& exemption);
void encode(platform::binary::Encoder& encoder, const core::SecretClears& clears);
void encode(platform::binary::Encoder& encoder, const core::SecretArgBinding& binding);
void encode(platform::binary::Encoder& encoder, const core::SecretRestrictionGuard& guard);
void encode(platform::binary::Encoder& encoder, const core::SecretSatisfies& satisfies);
void encode(platform::binary::Encoder& encoder, const core::SecretPrecondition& precondition);
void encode(platform::binary::Encoder& encoder, core::SecretArgPolicy policy);
void encode(platform::binary::Encoder& encoder, core::SecretGuardKind kind);
void encode(platform::binary::Encoder& encoder, core::SecretFailure failure);

// The object may already hold a value: each stored member is assigned anew, so nothing from before
// mixes with what is read.
void decode(platform::binary::Decoder& decoder, core::SecretMeta& meta);
void decode(platform::binary::Decoder& decoder, core::SecretMetaBox& meta);
void decode(platform::binary::Decoder& decoder, core::SecretPredicate& predicate);
void decode(platform::binary::Decoder& decoder, core::SecretArgs& args);
void decode(platform::binary::Decoder& decoder, core::SecretGuard& guard);
void decode(platform::binary::Decoder& decoder, core::SecretExemption& exemption);
void decode(platform::binary::Decoder& decoder, core::SecretClears& clears);
void decode(platform::binary::Decoder& decoder, core::SecretArgBinding& binding);
void decode(platform::binary::Decoder& decoder, core::SecretRestrictionGuard& guard);
void decode(platform::binary::Decoder& decoder, core::SecretSatisfies& satisfies);
void decode(platform::binary::Decoder& decoder, core::SecretPrecondition& precondition);
// Fills a reference like the record overloads, which lets an enumeration be an element of an
// optional, as the precondition's failure is.
void decode(platform::binary::Decoder& decoder, core::SecretArgPolicy& policy);
void decode(platform::binary::Decoder& decoder, core::SecretGuardKind& kind);
void decode(platform::binary::Decoder& decoder, core::SecretFailure& failure);

}  // namespace orvane::engine::annotations::blob_codec
