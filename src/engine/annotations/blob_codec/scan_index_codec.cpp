// Stored form of StubScanIndex, StubFunctionReturns, StubClass and Referrers.
#include "engine/annotations/blob_codec/scan_index_codec.hpp"

#include <string>

#include "engine/annotations/blob_codec/annotation_type_codec.hpp"
#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/blob_codec/visibility_codec.hpp"
#include "engine/annotations/recent_field_types.hpp"

namespace orvane::engine::annotations::blob_codec {

using platform::binary::Decoder;
using platform::binary::Encoder;

namespace {

// Turns a stub scan index and the records nested in it into bytes and back. The two byte-string
// functions at the end supply an encoder or decoder to the index overload, which runs the overload
// of each record it holds; globals, annotation types and visibilities go through their own codecs.
// Each decode has to read in exactly the order its encode writes, because the fields carry no
// names to find them by. A change to one side therefore needs the same change on the other.
void encode_u32s(Encoder& encoder, const std::vector<std::uint32_t>& values) {
  encoder.write_sequence(values, [&](std::uint32_t v) { encoder.write_u32(v); });
}

std::vector<std::uint32_t> decode_u32s(Decoder& decoder) {
  return decoder.read_sequence<std::uint32_t>([&](std::uint32_t& v) { v = decoder.read_u32(); });
}

}  // namespace

void encode(Encoder& encoder, const StubFunctionReturns& r) {
  encoder.write_string(r.path, "StubFunctionReturns::path");
  encoder.write_u32(r.leaf_start);
  encoder.write_sequence(r.returns, [&](const AnnotationType& type) { encode(encoder, type); });
  encoder.write_bool(r.built_name);
}

void decode(Decoder& decoder, StubFunctionReturns& r) {
  r.path = decoder.read_string();
  r.leaf_start = decoder.read_u32();
  r.returns = decoder.read_sequence<AnnotationType>([&](AnnotationType& type) { decode(decoder, type); });
  r.built_name = decoder.read_bool();
}

void encode(Encoder& encoder, const StubClass& c) {
  encoder.write_string(c.name, "StubClass::name");
  encoder.write_strings(c.parents, "StubClass::parents");
  encoder.write_sequence(c.fields, [&](const FieldDoc& field) {
    encoder.write_string(field.name, "StubClass::fields");
    encode(encoder, field.typ);
    encode_visibility(encoder, field.visibility);
  });
  encoder.write_strings(c.constructor_methods, "StubClass::constructor_methods");
  encoder.write_sequence(c.ctor_function_entries,
                         [&](const std::string& entry) { encoder.write_string(entry, "StubClass::ctor_function_entries"); });
  encoder.write_optional(c.site, [&](const StubClassSite& site) {
    encoder.write_u32(site.path_index);
    encoder.write_u32(site.start);
    encoder.write_u32(site.end);
  });
}

// Replaces whatever the caller's object held. Fields and constructor entries are read by
// hand-written loops, while the other lists go through the decoder's sequence calls.
void decode(Decoder& decoder, StubClass& c) {
  c.name = decoder.read_string();
  c.parents = decoder.read_strings();
  // Read in place, so each type can share an equal one of the fields read just before.
  const std::uint64_t count = decoder.read_count();
  std::vector<FieldDoc> fields;
  // The count comes from the input, so the decoder's helper turns it into the amount to reserve.
  // The loop still runs for the full count, and the vector grows if less was reserved.
  fields.reserve(Decoder::reservation<FieldDoc>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    FieldDoc field;
    field.name = decoder.read_string();
    AnnotationType type;
    decode(decoder, type);
    // The new field is not in the list yet, so the lookup sees only fields read earlier for this
    // class: none for the first field, at most two for the third.
    field.typ = field_type_like_recent(fields, std::move(type));
    field.visibility = decode_visibility(decoder);
    fields.push_back(std::move(field));
  }
  c.fields = std::move(fields);
  // Insertion adds to what is already there, so old entries have to go first; the members around
  // this one are assigned whole and need no clearing.
  c.ctor_function_entries.clear();
  c.constructor_methods = decoder.read_strings();
  const std::uint64_t entries = decoder.read_count();
  for (std::uint64_t i = 0; i < entries; ++i) c.ctor_function_entries.insert(decoder.read_string());
  c.site = decoder.read_optional<StubClassSite>([&](StubClassSite& site) {
    // Kept as read: the class paths come later in the index than the classes, so no range check on
    // this number against them is possible here.
    site.path_index = decoder.read_u32();
    site.start = decoder.read_u32();
    site.end = decoder.read_u32();
  });
}

// Each list carries its own count, so the lengths are stored independently. Offsets {0, 2} and
// edges {5, 7} become count 2, 0, 2, then count 2, 5, 7.
void encode(Encoder& encoder, const Referrers& r) {
  encoder.write_strings(r.names, "Referrers::names");
  encode_u32s(encoder, r.offsets);
  encode_u32s(encoder, r.edges);
}

void decode(Decoder& decoder, Referrers& r) {
  r.names = decoder.read_strings();
  r.offsets = decode_u32s(decoder);
  r.edges = decode_u32s(decoder);
}

void encode(Encoder& encoder, const StubScanIndex& index) {
  encode_global_list(encoder, index.annotated);
  encoder.write_sequence(index.returns, [&](const StubFunctionReturns& r) { encode(encoder, r); });
  encoder.write_sequence(index.classes, [&](const StubClass& c) { encode(encoder, c); });
  encoder.write_sequence(index.class_paths,
                         [&](const std::filesystem::path& path) { encoder.write_path(path.native()); });
  encode(encoder, index.referrers);
}

void decode(Decoder& decoder, StubScanIndex& index) {
  index.annotated = decode_global_list(decoder);
  index.returns = decoder.read_sequence<StubFunctionReturns>([&](StubFunctionReturns& r) { decode(decoder, r); });
  index.classes = decoder.read_sequence<StubClass>([&](StubClass& c) { decode(decoder, c); });
  index.class_paths = decoder.read_sequence<std::filesystem::path>(
      [&](std::filesystem::path& path) { path = decoder.read_string(); });
  decode(decoder, index.referrers);
}

platform::Result<std::vector<std::uint8_t>> encode_scan_index_bytes(const StubScanIndex& index) {
  return platform::binary::encode_record([&](Encoder& encoder) { encode(encoder, index); });
}

platform::Result<StubScanIndex> decode_scan_index_bytes(std::span<const std::uint8_t> bytes) {
  // The index is built inside the callback and handed out through the result, so a caller has no
  // half-filled object of its own to deal with.
  return platform::binary::decode_bytes(bytes, [](Decoder& decoder) {
    StubScanIndex index;
    decode(decoder, index);
    return index;
  });
}

}  // namespace orvane::engine::annotations::blob_codec
