// Stored form of ValueType, FunctionShape, ShapeParam and TableShape.
#include "engine/annotations/blob_codec/value_type_codec.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/blob_codec/external_location_codec.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::annotations::blob_codec {

using core::TypeKind;
using core::ValueType;
using platform::binary::Decoder;
using platform::binary::Encoder;

namespace {

// Writes the kind first, then only the parts that kind needs. Nothing in the stream names those
// parts, so their order here has to match the same case of decode_value_type_payload. Nested types
// go back through encode, not straight to this function, so that the nesting and stack steps there
// are repeated at each level.
void encode_value_type_payload(Encoder& encoder, const ValueType& type) {
  encoder.write_variant(static_cast<std::uint32_t>(type.kind()));
  const auto each_type = [&](const ValueType& member) { encode(encoder, member); };
  switch (type.kind()) {
    // These kinds are complete with the variant index alone, so the decoder reads nothing more for
    // them.
    case TypeKind::Any:
    case TypeKind::Nil:
    case TypeKind::Number:
    case TypeKind::Userdata:
    case TypeKind::Thread: return;
    case TypeKind::Boolean:
      // The optional keeps three states apart: boolean in general (no value), the literal true and
      // the literal false.
      encoder.write_optional(type.boolean_value(), [&](bool value) { encoder.write_bool(value); });
      return;
    case TypeKind::String: {
      // A null text means strings in general. The tag keeps that apart from a literal with empty
      // text, which stores a set tag followed by an empty string.
      const std::string* text = type.string_text();
      encoder.write_option_tag(text != nullptr);
      if (text != nullptr) encoder.write_string(*text, "ValueType::String");
      return;
    }
    case TypeKind::Function:
      // Only the index number is stored, not the function it refers to; tables below are handled
      // the same way.
      encoder.write_optional(type.function_index(), [&](core::FunctionIndex i) { encoder.write_u64(i.value()); });
      return;
    case TypeKind::Table:
      encoder.write_optional(type.table_index(), [&](core::TableIndex i) { encoder.write_u64(i.value()); });
      return;
    case TypeKind::Union:
    // Both kinds share one layout, so the variant index alone tells a union from an intersection
    // when the members are read back.
    case TypeKind::Intersection: encoder.write_sequence(type.members(), each_type); return;
    case TypeKind::TypeVariable: encoder.write_string(type.text(), "ValueType::TypeVariable"); return;
    case TypeKind::NumberLiteral: encoder.write_string(type.text(), "ValueType::NumberLiteral"); return;
    case TypeKind::KeyOf: encoder.write_string(type.text(), "ValueType::KeyOf"); return;
    case TypeKind::OpaqueAlias:
      encoder.write_string(type.text(), "ValueType::OpaqueAlias");
      encode(encoder, type.inner());
      return;
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive: encode(encoder, type.inner()); return;
    case TypeKind::FunctionSig: encode(encoder, type.function_shape()); return;
    case TypeKind::TableShape: encode(encoder, type.table_shape()); return;
  }
}

// Reads a nested type through decode, so it gets its own nesting step like a top-level one. The
// default-constructed value is only a place to read into.
ValueType decode_inner(Decoder& decoder) {
  ValueType inner;
  decode(decoder, inner);
  return inner;
}

ValueType decode_value_type_payload(Decoder& decoder) {
  // The enumerators' numeric values are the stored form: reordering TypeKind, or inserting a kind
  // before the last, changes what existing blobs mean.
  const auto kind = static_cast<TypeKind>(decoder.read_variant(static_cast<std::uint32_t>(core::kTypeKindCount)));
  const auto each_type = [&](ValueType& member) { decode(decoder, member); };
  switch (kind) {
    case TypeKind::Any: return ValueType::any();
    case TypeKind::Nil: return ValueType::nil();
    case TypeKind::Number: return ValueType::number();
    case TypeKind::Userdata: return ValueType::userdata();
    case TypeKind::Thread: return ValueType::thread();
    case TypeKind::Boolean:
      return ValueType::boolean(decoder.read_optional<bool>([&](bool& value) { value = decoder.read_bool(); }));
    case TypeKind::String:
      if (decoder.read_option_tag()) return ValueType::string_literal(decoder.read_string());
      return ValueType::string();
    case TypeKind::Function:
      return ValueType::function(decoder.read_optional<core::FunctionIndex>(
          [&](core::FunctionIndex& i) { i = core::FunctionIndex(decoder.read_u64()); }));
    case TypeKind::Table:
      return ValueType::table(decoder.read_optional<core::TableIndex>(
          [&](core::TableIndex& i) { i = core::TableIndex(decoder.read_u64()); }));
    case TypeKind::Union: return ValueType::union_unchecked(decoder.read_sequence<ValueType>(each_type));
    case TypeKind::Intersection: return ValueType::intersection(decoder.read_sequence<ValueType>(each_type));
    case TypeKind::TypeVariable: return ValueType::type_variable(decoder.read_string());
    case TypeKind::NumberLiteral: return ValueType::number_literal(decoder.read_string());
    case TypeKind::KeyOf: return ValueType::key_of(decoder.read_string());
    case TypeKind::OpaqueAlias: {
      // The name is read in its own statement because C++ does not fix the order in which call
      // arguments are evaluated. With both reads inside the call, the inner type could be taken
      // from the stream before the name.
      std::string name = decoder.read_string();
      return ValueType::opaque_alias(std::move(name), decode_inner(decoder));
    }
    case TypeKind::Secret: return ValueType::secret(decode_inner(decoder));
    case TypeKind::CaseInsensitive: return ValueType::case_insensitive(decode_inner(decoder));
    case TypeKind::FunctionSig: {
      core::FunctionShape shape;
      decode(decoder, shape);
      return ValueType::function_sig(std::move(shape));
    }
    case TypeKind::TableShape: {
      core::TableShape shape;
      decode(decoder, shape);
      return ValueType::table_shape(std::move(shape));
    }
  }
  return ValueType::any();  // unreachable: read_variant bounds the kind
}

}  // namespace

void encode(Encoder& encoder, const ValueType& type) {
  // Held by name until the function returns, so it spans the payload and the recursive calls made
  // from it. An unnamed result would be destroyed before the payload was written.
  const auto nesting = encoder.enter_nesting();
  // Recursion goes as deep as the type is nested, so each level passes through grow_stack.
  platform::grow_stack([&] { encode_value_type_payload(encoder, type); });
}

// Parameters, returns and the vararg flag have no labels in the stream; a change of order here
// needs the same change in the matching decode.
void encode(Encoder& encoder, const core::FunctionShape& shape) {
  encoder.write_sequence(shape.params, [&](const core::ShapeParam& param) { encode(encoder, param); });
  encoder.write_sequence(shape.returns, [&](const ValueType& type) { encode(encoder, type); });
  encoder.write_bool(shape.is_vararg);
}

void encode(Encoder& encoder, const core::ShapeParam& param) {
  encoder.write_string(param.name, "ShapeParam::name");
  encode(encoder, param.ty);
  encoder.write_bool(param.optional);
}

// The fields and their sites are two separate sequences, and nothing here ties their lengths or
// order together.
void encode(Encoder& encoder, const core::TableShape& shape) {
  encoder.write_sequence(shape.fields, [&](const core::TableShapeField& field) {
    encoder.write_string(field.name, "TableShape::fields");
    encode(encoder, field.type);
  });
  encoder.write_sequence(shape.field_defs, [&](const core::TableShapeFieldDef& def) {
    encoder.write_string(def.name, "TableShape::field_defs");
    encode(encoder, def.location);
  });
}

// The caller's value is assigned only after the whole payload has been read, since nested values
// are built in objects of their own. The shape overloads below differ: they fill the caller's
// object member by member.
void decode(Decoder& decoder, ValueType& type) {
  const auto nesting = decoder.enter_nesting();
  type = platform::grow_stack([&] { return decode_value_type_payload(decoder); });
}

void decode(Decoder& decoder, core::FunctionShape& shape) {
  shape.params = decoder.read_sequence<core::ShapeParam>([&](core::ShapeParam& param) { decode(decoder, param); });
  shape.returns = decoder.read_sequence<ValueType>([&](ValueType& type) { decode(decoder, type); });
  shape.is_vararg = decoder.read_bool();
}

void decode(Decoder& decoder, core::ShapeParam& param) {
  param.name = decoder.read_string();
  decode(decoder, param.ty);
  param.optional = decoder.read_bool();
}

void decode(Decoder& decoder, core::TableShape& shape) {
  shape.fields = decoder.read_sequence<core::TableShapeField>([&](core::TableShapeField& field) {
    field.name = decoder.read_string();
    decode(decoder, field.type);
  });
  shape.field_defs = decoder.read_sequence<core::TableShapeFieldDef>([&](core::TableShapeFieldDef& def) {
    def.name = decoder.read_string();
    decode(decoder, def.location);
  });
  // These members are not in the stream, so they are set explicitly. Otherwise a shape that was
  // already in use would keep its earlier key type, value type or closed flag after decoding.
  shape.value_type.reset();
  shape.key_type.reset();
  shape.closed = false;
}

}  // namespace orvane::engine::annotations::blob_codec
