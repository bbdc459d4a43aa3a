// Stored form of AnnotationType, ParamInfo and TuplePosition.
#include "engine/annotations/blob_codec/annotation_type_codec.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/grow_stack.hpp"

namespace orvane::engine::annotations::blob_codec {

using platform::binary::Decoder;
using platform::binary::Encoder;

namespace {

// Writes a parsed annotation type as its kind index followed directly by that kind's payload, and
// reads it back in the same order. Both directions recurse: the public encode and decode enter one
// nesting level and run the payload step, which calls back into them for nested types, parameters
// and tuple positions. The payload holds no field names, so a write in encode_annotation_payload
// needs its matching read at the same place in decode_annotation_payload. The index is stored as
// it stands, so AnnotationKind and the variant's alternatives must keep the same order.
constexpr std::uint32_t kAnnotationKindCount = std::variant_size_v<AnnotationType::Variant>;

void encode_types(Encoder& encoder, const std::vector<AnnotationType>& types) {
  encoder.write_sequence(types, [&](const AnnotationType& type) { encode(encoder, type); });
}

// Turns the in-place decode into one that returns a value, so that a nested type can be read
// inside a braced initializer.
AnnotationType decode_type(Decoder& decoder) {
  AnnotationType type;
  decode(decoder, type);
  return type;
}

// The index goes first because the reader picks the payload layout from it. An array of the simple
// type `string` is written as 2 (Array), 0 (Simple), then the text `string`.
void encode_annotation_payload(Encoder& encoder, const AnnotationType& type) {
  encoder.write_variant(static_cast<std::uint32_t>(type.kind()));
  type.visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ty::Simple>) {
          encoder.write_string(v.text, "AnnotationType::Simple");
        } else if constexpr (std::is_same_v<V, ty::Union> || std::is_same_v<V, ty::Intersection>) {
          // Unions and intersections have the same payload; only the index written before it tells
          // them apart.
          encode_types(encoder, v.members);
        } else if constexpr (std::is_same_v<V, ty::Array> || std::is_same_v<V, ty::Backtick> ||
                             std::is_same_v<V, ty::NonNil> || std::is_same_v<V, ty::VarArgs>) {
          // The boxed type follows directly, without a presence tag, because a Box holds a value
          // unless it was moved from. A moved-from type must therefore not be encoded.
          encode(encoder, *v.inner);
        } else if constexpr (std::is_same_v<V, ty::Parameterized>) {
          encoder.write_string(v.name, "AnnotationType::Parameterized");
          encode_types(encoder, v.args);
        } else if constexpr (std::is_same_v<V, ty::Fun>) {
          encoder.write_sequence(v.params, [&](const ParamInfo& param) { encode(encoder, param); });
          encode_types(encoder, v.returns);
          encoder.write_bool(v.is_vararg);
        } else if constexpr (std::is_same_v<V, ty::TableLiteral>) {
          encoder.write_sequence(v.entries, [&](const TableEntry& entry) {
            encoder.write_string(entry.key, "AnnotationType::TableLiteral");
            encode(encoder, entry.typ);
          });
        } else if constexpr (std::is_same_v<V, ty::IndexedAccess>) {
          encoder.write_string(v.name, "AnnotationType::IndexedAccess");
          encode(encoder, *v.key);
        } else if constexpr (std::is_same_v<V, ty::KeyOf>) {
          encoder.write_string(v.name, "AnnotationType::KeyOf");
        } else {
          // The last branch takes whatever is left, so this check stops the build if a new
          // alternative has no branch of its own.
          static_assert(std::is_same_v<V, ty::Tuple>);
          encoder.write_sequence(v.positions, [&](const TuplePosition& position) { encode(encoder, position); });
          encoder.write_optional_string(v.description, "AnnotationType::Tuple");
        }
      });
}

AnnotationType decode_annotation_payload(Decoder& decoder) {
  // The count is 13, so the highest index that names a kind is 12, Tuple.
  switch (static_cast<AnnotationKind>(decoder.read_variant(kAnnotationKindCount))) {
    case AnnotationKind::Simple: return ty::Simple{decoder.read_string()};
    case AnnotationKind::Union: return ty::Union{decode_types(decoder)};
    case AnnotationKind::Array: return ty::Array{decode_type(decoder)};
    case AnnotationKind::Parameterized: {
      // The name is read in its own statement first, since the writer puts it ahead of the
      // arguments.
      std::string name = decoder.read_string();
      return ty::Parameterized{std::move(name), decode_types(decoder)};
    }
    case AnnotationKind::Backtick: return ty::Backtick{decode_type(decoder)};
    case AnnotationKind::Fun: {
      ty::Fun fun;
      fun.params = decoder.read_sequence<ParamInfo>([&](ParamInfo& param) { decode(decoder, param); });
      fun.returns = decode_types(decoder);
      fun.is_vararg = decoder.read_bool();
      return fun;
    }
    case AnnotationKind::NonNil: return ty::NonNil{decode_type(decoder)};
    case AnnotationKind::Intersection: return ty::Intersection{decode_types(decoder)};
    case AnnotationKind::TableLiteral:
      return ty::TableLiteral{decoder.read_sequence<TableEntry>([&](TableEntry& entry) {
        entry.key = decoder.read_string();
        decode(decoder, entry.typ);
      })};
    case AnnotationKind::VarArgs: return ty::VarArgs{decode_type(decoder)};
    case AnnotationKind::IndexedAccess: {
      std::string name = decoder.read_string();
      return ty::IndexedAccess{std::move(name), decode_type(decoder)};
    }
    case AnnotationKind::KeyOf: return ty::KeyOf{decoder.read_string()};
    case AnnotationKind::Tuple: {
      ty::Tuple tuple;
      tuple.positions =
          decoder.read_sequence<TuplePosition>([&](TuplePosition& position) { decode(decoder, position); });
      tuple.description = decoder.read_optional_string();
      return tuple;
    }
  }
  return ty::Simple{};  // unreachable: read_variant bounds the kind
}

}  // namespace

void encode(Encoder& encoder, const AnnotationType& type) {
  // The guard is a named local so that it lasts until the payload is written. For `string[][]`
  // three levels are open at the innermost name: two arrays and the simple type.
  const auto nesting = encoder.enter_nesting();
  platform::grow_stack([&] { encode_annotation_payload(encoder, type); });
}

void encode(Encoder& encoder, const ParamInfo& param) {
  encoder.write_string(param.name, "ParamInfo::name");
  encode(encoder, param.typ);
  encoder.write_bool(param.optional);
  encoder.write_optional_string(param.description, "ParamInfo::description");
}

void encode(Encoder& encoder, const TuplePosition& position) {
  encode(encoder, position.typ);
  encoder.write_optional_string(position.name, "TuplePosition::name");
}

void decode(Decoder& decoder, AnnotationType& type) {
  const auto nesting = decoder.enter_nesting();
  // The payload is decoded in full before the assignment, so an exception on the way leaves the
  // caller's type as it was.
  type = platform::grow_stack([&] { return decode_annotation_payload(decoder); });
}

// Each field is assigned, so the parameter passed in need not be fresh.
void decode(Decoder& decoder, ParamInfo& param) {
  param.name = decoder.read_string();
  decode(decoder, param.typ);
  param.optional = decoder.read_bool();
  param.description = decoder.read_optional_string();
}

void decode(Decoder& decoder, TuplePosition& position) {
  decode(decoder, position.typ);
  position.name = decoder.read_optional_string();
}

// Counterpart of encode_types, also used for overload returns and the types of a global.
std::vector<AnnotationType> decode_types(Decoder& decoder) {
  return decoder.read_sequence<AnnotationType>([&](AnnotationType& type) { decode(decoder, type); });
}

}  // namespace orvane::engine::annotations::blob_codec
