// Stored form of ExternalGlobal, GlobalKind, FieldValueKind and OverloadSig.
#include "engine/annotations/blob_codec/external_global_codec.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/annotations/blob_codec/annotation_type_codec.hpp"
#include "engine/annotations/blob_codec/secret_meta_codec.hpp"
#include "engine/annotations/blob_codec/visibility_codec.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::annotations::blob_codec {

using platform::binary::Decoder;
using platform::binary::EncodeError;
using platform::binary::Encoder;

namespace {

// Stores scanned globals as a flat run of fields and rebuilds them from it. A list goes through
// encode or decode once per record, which hands over to encode_fields or decode_fields; these call
// the codecs for global kinds, overloads, types, visibility and secret metadata. Nothing in the
// bytes names a field, so position alone gives it meaning and both directions must change
// together. Field values can nest through tables, and that recursion passes through the guarded
// encode and decode of FieldValueKind. Kind indexes are stored as numbers, so reordering a variant
// changes what existing bytes mean.
constexpr std::uint32_t kGlobalKindCount = std::variant_size_v<GlobalKind::Variant>;
// The decoder passes this to read_variant as the bound, so it follows the variant when an
// alternative is added; the switch in decode_value_payload still needs a new case by hand.
constexpr std::uint32_t kFieldValueKindCount = std::variant_size_v<FieldValueKind::Variant>;

void encode_path_list(Encoder& encoder, const std::vector<std::string>& path, std::string_view field) {
  encoder.write_strings(path, field);
}

// Same bytes as an optional u64.
void encode_optional_u64(Encoder& encoder, const core::BoxedOptional<std::uint64_t>& value) {
  // An absent value is just the tag. Zero is a present value and is written as tag and number, so
  // it stays distinct from absent.
  encoder.write_option_tag(value.has_value());
  if (value) encoder.write_u64(*value);
}

// Returns a plain optional; the boxed fields of the rare part are assigned from it.
std::optional<std::uint64_t> decode_optional_u64(Decoder& decoder) {
  return decoder.read_optional<std::uint64_t>([&](std::uint64_t& v) { v = decoder.read_u64(); });
}

// Absent entries keep their slot. A list of absent, `x` comes back with two elements and `x` still
// second, so positions in the list survive the round trip.
std::vector<std::optional<std::string>> decode_optional_strings(Decoder& decoder) {
  return decoder.read_sequence<std::optional<std::string>>(
      [&](std::optional<std::string>& text) { text = decoder.read_optional_string(); });
}

// The index must come first, as it alone tells the reader which payload follows. An alternative
// that matches no branch below writes only its index, so one added with data needs a branch here
// as well as a case in decode_value_payload.
void encode_value_payload(Encoder& encoder, const FieldValueKind& kind) {
  encoder.write_variant(static_cast<std::uint32_t>(kind.kind()));
  kind.visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, value_kind::String> || std::is_same_v<V, value_kind::Number>) {
          // String and Number have the same payload, a literal text that may be absent. The text
          // of a number is kept as text, not converted, so its spelling is preserved.
          encoder.write_option_tag(v.text.has_value());
          if (v.text) encoder.write_string(*v.text, "FieldValueKind literal");
        } else if constexpr (std::is_same_v<V, value_kind::Table>) {
          // Entries go out in order and are not merged by key. Each value goes through the public
          // encode rather than this function, so that every table level is counted by the nesting
          // guard.
          encoder.write_sequence(v.entries, [&](const TableFieldKind& entry) {
            encoder.write_string(entry.key, "FieldValueKind::Table");
            encode(encoder, entry.kind);
          });
        } else if constexpr (std::is_same_v<V, value_kind::FunctionCall>) {
          encode_path_list(encoder, v.callee, "FieldValueKind::FunctionCall");
          // Tag and text written by hand here give the form that read_optional_string reads back
          // in the decoder.
          encoder.write_option_tag(v.first_string_arg.has_value());
          if (v.first_string_arg) encoder.write_string(*v.first_string_arg, "FieldValueKind::FunctionCall");
          encoder.write_strings(v.string_args, "FieldValueKind::FunctionCall");
          // Two levels of structure: each element has its own tag, and a path follows only when it
          // is present. The list absent, `a.b` is written as a two-element sequence: an absent
          // tag, then a present tag with the strings `a` and `b`. Dropping absent elements would
          // shift the later ones.
          encoder.write_sequence(v.arg_paths, [&](const std::optional<std::vector<std::string>>& path) {
            encoder.write_optional(path, [&](const std::vector<std::string>& segments) {
              encode_path_list(encoder, segments, "FieldValueKind::FunctionCall");
            });
          });
        } else if constexpr (std::is_same_v<V, value_kind::FieldRef>) {
          encode_path_list(encoder, v.path, "FieldValueKind::FieldRef");
        }
        // Boolean, Nil, Function, Unknown and Injected carry nothing.
      });
}

// Mirror of encode_value_payload. Kinds without data return at once and read nothing beyond the
// index.
FieldValueKind decode_value_payload(Decoder& decoder) {
  switch (static_cast<FieldValueKindIndex>(decoder.read_variant(kFieldValueKindCount))) {
    case FieldValueKindIndex::String: return value_kind::String{decoder.read_optional_string()};
    case FieldValueKindIndex::Number: return value_kind::Number{decoder.read_optional_string()};
    case FieldValueKindIndex::Boolean: return value_kind::Boolean{};
    case FieldValueKindIndex::Nil: return value_kind::Nil{};
    case FieldValueKindIndex::Table:
      return value_kind::Table{decoder.read_sequence<TableFieldKind>([&](TableFieldKind& entry) {
        entry.key = decoder.read_string();
        decode(decoder, entry.kind);
      })};
    case FieldValueKindIndex::Function: return value_kind::Function{};
    case FieldValueKindIndex::FunctionCall: {
      // Filled by separate statements, so the reads happen in the order the four parts were
      // written.
      value_kind::FunctionCall call;
      call.callee = decoder.read_strings();
      call.first_string_arg = decoder.read_optional_string();
      call.string_args = decoder.read_strings();
      call.arg_paths = decoder.read_sequence<std::optional<std::vector<std::string>>>(
          [&](std::optional<std::vector<std::string>>& path) {
            // An absent tag has no strings after it, so the read of the path has to depend on the
            // tag; reading regardless would consume the next element.
            if (decoder.read_option_tag()) path.emplace(decoder.read_strings());
          });
      return call;
    }
    case FieldValueKindIndex::FieldRef: return value_kind::FieldRef{decoder.read_strings()};
    case FieldValueKindIndex::Unknown: return value_kind::Unknown{};
    case FieldValueKindIndex::Injected: return value_kind::Injected{};
  }
  return value_kind::Unknown{};  // unreachable: read_variant bounds the index
}

// Same bytes as an optional string: the tag, then the text when present.
void encode_boxed_string(Encoder& encoder, const core::BoxedOptional<std::string>& text, std::string_view field) {
  encoder.write_option_tag(text.has_value());
  if (text) encoder.write_string(*text, field);
}

// The numbers at the line ends are the field positions, 0 to 41. Many neighbours have the same
// type, such as the four bools at 8 to 11, so swapping two of them on one side only would still
// decode but put the values in the wrong fields. Optional fields write their tag even when empty,
// which keeps all later fields in step.
void encode_fields(Encoder& encoder, const ExternalGlobal& g) {
  encoder.write_string(g.name, "ExternalGlobal::name");                                        // 0
  encode(encoder, g.kind);                                                                      // 1
  encoder.write_sequence(g.params, [&](const ParamInfo& p) { encode(encoder, p); });            // 2
  // This is the form decode_types reads: a sequence whose elements go through the guarded encode
  // of AnnotationType.
  encoder.write_sequence(g.rare().types, [&](const AnnotationType& t) { encode(encoder, t); });        // 3
  encoder.write_sequence(g.rare().return_labels, [&](const std::optional<std::string>& label) {        // 4
    encoder.write_optional_string(label, "ExternalGlobal::return_labels");
  });
  encoder.write_sequence(g.rare().return_descriptions, [&](const std::optional<std::string>& text) {   // 5
    encoder.write_optional_string(text, "ExternalGlobal::return_descriptions");
  });
  encoder.write_sequence(g.rare().overloads, [&](const OverloadSig& o) { encode(encoder, o); });       // 6
  encode_boxed_string(encoder, g.rare().doc, "ExternalGlobal::doc");                                   // 7
  encoder.write_bool(g.deprecated);                                                             // 8
  encoder.write_bool(g.nodiscard);                                                              // 9
  encoder.write_bool(g.noreturn);                                                               // 10
  encoder.write_bool(g.constructor);                                                            // 11
  encode_visibility(encoder, g.visibility);                                                     // 12
  // A generic's constraint may be absent and so carries a tag, unlike the constraint in
  // requires_constraints at position 36, which is a plain string.
  encoder.write_sequence(g.rare().generics, [&](const GenericDoc& generic) {                           // 13
    encoder.write_string(generic.name, "ExternalGlobal::generics");
    encoder.write_optional_string(generic.constraint, "ExternalGlobal::generics");
  });
  encode_boxed_string(encoder, g.rare().defclass, "ExternalGlobal::defclass");                         // 14
  encode_boxed_string(encoder, g.rare().defclass_parent, "ExternalGlobal::defclass_parent");           // 15
  encoder.write_option_tag(g.source_path.has_value());                                          // 16
  // The decoder reads this back with read_string, so the bytes of write_path have to be readable
  // as a string.
  if (g.source_path) encoder.write_path(g.source_path->native());
  encoder.write_u32(g.decl_start);                                                              // 17
  encoder.write_u32(g.decl_end);                                                                // 18
  encoder.write_option_tag(g.rare().builds_field.has_value());                                         // 19
  // The pair is the argument position as a u64, then a full annotation type, which may itself
  // nest. Nothing but the tag is written when the pair is absent.
  if (g.rare().builds_field) {
    encoder.write_u64(g.rare().builds_field->first);
    encode(encoder, g.rare().builds_field->second);
  }
  encode_optional_u64(encoder, g.rare().built_name);                                                   // 20
  encoder.write_bool(g.built_extends);                                                          // 21
  encoder.write_option_tag(g.rare().type_narrows.has_value());                                         // 22
  // One tag covers both numbers: they are present or absent together.
  if (g.rare().type_narrows) {
    encoder.write_u64(g.rare().type_narrows->first);
    encoder.write_u64(g.rare().type_narrows->second);
  }
  encode_boxed_string(encoder, g.rare().type_narrows_class, "ExternalGlobal::type_narrows_class");     // 23
  encode_boxed_string(encoder, g.rare().string_value, "ExternalGlobal::string_value");                // 24
  encode_boxed_string(encoder, g.rare().number_value, "ExternalGlobal::number_value");                // 25
  encoder.write_bool(g.may_redefine);                                                           // 26
  encoder.write_strings(g.rare().see, "ExternalGlobal::see");                                          // 27
  // Each flavor set is stored as its raw bits in one byte, and the decoder builds a FlavorByte
  // from that byte. The bit assignment is therefore part of the stored form.
  encoder.write_u8(g.flavors.bits());                                                           // 28
  encoder.write_u8(g.flavor_guard.bits());                                                      // 29
  encoder.write_bool(g.all_returns_empty);                                                      // 30
  encode_optional_u64(encoder, g.rare().narrows_arg);                                                  // 31
  encode_optional_u64(encoder, g.rare().stores_into);                                                  // 32
  encode_optional_u64(encoder, g.rare().creates_global);                                               // 33
  encoder.write_option_tag(g.rare().generates_events.has_value());                                     // 34
  if (g.rare().generates_events) {
    encoder.write_u64(g.rare().generates_events->position);
    encoder.write_string(g.rare().generates_events->text, "ExternalGlobal::generates_events");
  }
  encode_optional_u64(encoder, g.rare().callback_event_arg);                                           // 35
  encoder.write_sequence(g.rare().requires_constraints, [&](const RequiresDoc& r) {                    // 36
    encoder.write_string(r.name, "ExternalGlobal::requires_constraints");
    encoder.write_string(r.constraint, "ExternalGlobal::requires_constraints");
  });
  encoder.write_u32(g.name_start);                                                              // 37
  encoder.write_u32(g.name_end);                                                                // 38
  encoder.write_bool(g.returns_class_name);                                                     // 39
  encoder.write_bool(g.returns_enum);                                                           // 40
  encode(encoder, g.rare().secret);                                                             // 41
}

// Reads the 42 fields in the order encode_fields writes them. It expects a freshly reset global:
// source_path is assigned only when its tag is set, so an older path would otherwise remain.
void decode_fields(Decoder& decoder, ExternalGlobal& g) {
  g.name = decoder.read_string();
  decode(decoder, g.kind);
  g.params = decoder.read_sequence<ParamInfo>([&](ParamInfo& p) { decode(decoder, p); });
  g.edit_rare().types = decode_types(decoder);
  g.edit_rare().return_labels = decode_optional_strings(decoder);
  g.edit_rare().return_descriptions = decode_optional_strings(decoder);
  g.edit_rare().overloads = decoder.read_sequence<OverloadSig>([&](OverloadSig& o) { decode(decoder, o); });
  g.edit_rare().doc = decoder.read_optional_string();
  g.deprecated = decoder.read_bool();
  g.nodiscard = decoder.read_bool();
  g.noreturn = decoder.read_bool();
  g.constructor = decoder.read_bool();
  g.visibility = decode_visibility(decoder);
  // Name and constraint are read as a unit for each generic, so the two cannot drift apart as two
  // parallel lists could.
  g.edit_rare().generics = decoder.read_sequence<GenericDoc>([&](GenericDoc& generic) {
    generic.name = decoder.read_string();
    generic.constraint = decoder.read_optional_string();
  });
  g.edit_rare().defclass = decoder.read_optional_string();
  g.edit_rare().defclass_parent = decoder.read_optional_string();
  // The only field here that is left untouched when absent; the other optionals are assigned
  // either way.
  if (decoder.read_option_tag()) g.source_path.emplace(decoder.read_string());
  g.decl_start = decoder.read_u32();
  g.decl_end = decoder.read_u32();
  // read_optional handles the tag and runs the callback for a present pair, so the position and
  // the type are read only when they were written.
  g.edit_rare().builds_field = decoder.read_optional<std::pair<ArgPosition, AnnotationType>>(
      [&](std::pair<ArgPosition, AnnotationType>& field) {
        field.first = decoder.read_u64();
        decode(decoder, field.second);
      });
  g.edit_rare().built_name = decode_optional_u64(decoder);
  g.built_extends = decoder.read_bool();
  g.edit_rare().type_narrows = decoder.read_optional<std::pair<std::uint64_t, std::uint64_t>>(
      [&](std::pair<std::uint64_t, std::uint64_t>& n) {
        n.first = decoder.read_u64();
        n.second = decoder.read_u64();
      });
  g.edit_rare().type_narrows_class = decoder.read_optional_string();
  g.edit_rare().string_value = decoder.read_optional_string();
  g.edit_rare().number_value = decoder.read_optional_string();
  g.may_redefine = decoder.read_bool();
  g.edit_rare().see = decoder.read_strings();
  g.flavors = FlavorByte(decoder.read_u8());
  g.flavor_guard = FlavorByte(decoder.read_u8());
  g.all_returns_empty = decoder.read_bool();
  g.edit_rare().narrows_arg = decode_optional_u64(decoder);
  g.edit_rare().stores_into = decode_optional_u64(decoder);
  g.edit_rare().creates_global = decode_optional_u64(decoder);
  // Position comes before text, as in the encoder.
  g.edit_rare().generates_events = decoder.read_optional<GeneratedEvents>([&](GeneratedEvents& events) {
    events.position = decoder.read_u64();
    events.text = decoder.read_string();
  });
  g.edit_rare().callback_event_arg = decode_optional_u64(decoder);
  g.edit_rare().requires_constraints = decoder.read_sequence<RequiresDoc>([&](RequiresDoc& r) {
    r.name = decoder.read_string();
    r.constraint = decoder.read_string();
  });
  g.name_start = decoder.read_u32();
  g.name_end = decoder.read_u32();
  g.returns_class_name = decoder.read_bool();
  g.returns_enum = decoder.read_bool();
  decode(decoder, g.edit_rare().secret);
}

}  // namespace

void encode(Encoder& encoder, const FieldValueKind& kind) {
  // Table values bring the recursion back here for each entry. The guard must stay alive while the
  // payload is written: a table holding a table holding a string has three levels open at the
  // string.
  const auto nesting = encoder.enter_nesting();
  platform::grow_stack([&] { encode_value_payload(encoder, kind); });
}

void decode(Decoder& decoder, FieldValueKind& kind) {
  const auto nesting = decoder.enter_nesting();
  // The new value is complete before it replaces the old one, so an exception during decoding
  // leaves `kind` unchanged.
  kind = platform::grow_stack([&] { return decode_value_payload(decoder); });
}

// No nesting guard or grow_stack is needed at this level, because a GlobalKind never contains
// another one. The nested part, the value of a Field or Value, goes through the encode above,
// which has both.
void encode(Encoder& encoder, const GlobalKind& kind) {
  encoder.write_variant(static_cast<std::uint32_t>(kind.kind()));
  kind.visit([&](const auto& v) {
    using V = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<V, global_kind::Method>) {
      encode_path_list(encoder, v.owner_path, "GlobalKind::Method");
      encoder.write_string(v.name, "GlobalKind::Method");
      // Method starts with the same path and name as Member and adds this flag, so the index is
      // what tells the reader whether a bool follows.
      encoder.write_bool(v.is_method);
    } else if constexpr (std::is_same_v<V, global_kind::Field>) {
      encode_path_list(encoder, v.owner_path, "GlobalKind::Field");
      encoder.write_string(v.name, "GlobalKind::Field");
      encode(encoder, v.value);
    } else if constexpr (std::is_same_v<V, global_kind::Value>) {
      encode(encoder, v.value);
    } else if constexpr (std::is_same_v<V, global_kind::Alias>) {
      // Unlike the other owned kinds, an alias has a single string as its owner, not a path list,
      // and must be read with read_string.
      encoder.write_string(v.owner, "GlobalKind::Alias");
      encoder.write_string(v.name, "GlobalKind::Alias");
    } else if constexpr (std::is_same_v<V, global_kind::Member>) {
      encode_path_list(encoder, v.owner_path, "GlobalKind::Member");
      encoder.write_string(v.name, "GlobalKind::Member");
    }
    // Function and Table carry nothing.
  });
}

void decode(Decoder& decoder, GlobalKind& kind) {
  // Mirror of the GlobalKind encoder. Each case builds its record in a local and moves it into
  // `kind` at the end, so `kind` is not replaced until all parts have been read. The cases cover
  // all seven alternatives the bound allows.
  switch (static_cast<GlobalKindIndex>(decoder.read_variant(kGlobalKindCount))) {
    case GlobalKindIndex::Function: kind = global_kind::Function{}; return;
    case GlobalKindIndex::Method: {
      global_kind::Method m;
      m.owner_path = decoder.read_strings();
      m.name = decoder.read_string();
      m.is_method = decoder.read_bool();
      kind = std::move(m);
      return;
    }
    case GlobalKindIndex::Table: kind = global_kind::Table{}; return;
    case GlobalKindIndex::Field: {
      global_kind::Field f;
      f.owner_path = decoder.read_strings();
      f.name = decoder.read_string();
      // Uses the guarded decode for FieldValueKind, so tables nested in a field's value are
      // counted.
      decode(decoder, f.value);
      kind = std::move(f);
      return;
    }
    case GlobalKindIndex::Value: {
      global_kind::Value v;
      decode(decoder, v.value);
      kind = std::move(v);
      return;
    }
    case GlobalKindIndex::Alias: {
      global_kind::Alias a;
      a.owner = decoder.read_string();
      a.name = decoder.read_string();
      kind = std::move(a);
      return;
    }
    case GlobalKindIndex::Member: {
      global_kind::Member m;
      m.owner_path = decoder.read_strings();
      m.name = decoder.read_string();
      kind = std::move(m);
      return;
    }
  }
}

// Same start as the payload of a function type (parameters, returns, vararg flag) but with one
// more bool at the end, so the two forms are not interchangeable.
void encode(Encoder& encoder, const OverloadSig& overload) {
  encoder.write_sequence(overload.params, [&](const ParamInfo& p) { encode(encoder, p); });
  encoder.write_sequence(overload.returns, [&](const AnnotationType& t) { encode(encoder, t); });
  encoder.write_bool(overload.is_vararg);
  encoder.write_bool(overload.is_return_only);
}

// All four members are assigned, so the overload passed in may already hold data.
void decode(Decoder& decoder, OverloadSig& overload) {
  overload.params = decoder.read_sequence<ParamInfo>([&](ParamInfo& p) { decode(decoder, p); });
  overload.returns = decode_types(decoder);
  overload.is_vararg = decoder.read_bool();
  overload.is_return_only = decoder.read_bool();
}

// Wraps encode_fields only to add context to the nesting error, which by itself does not say which
// of many globals caused it. Other encoding errors are rethrown unchanged.
void encode(Encoder& encoder, const ExternalGlobal& global) {
  try {
    encode_fields(encoder, global);
  } catch (const EncodeError& error) {
    // A value this deep would be refused on loading; say which record carries it.
    if (error.message() != platform::binary::kNestingTooDeepMessage) throw;
    // The text is extended from the inside out: for a global `Foo` from `a.lua`, the error message
    // is followed by " in the scanned global `Foo` of `a.lua`". The last part is left out when the
    // global has no source path.
    std::string message = error.message();
    message.append(" in the scanned global `").append(global.name).append("`");
    if (global.source_path) message.append(" of `").append(global.source_path->native()).append("`");
    throw EncodeError(std::move(message));
  }
}

void decode(Decoder& decoder, ExternalGlobal& global) {
  // The reset clears whatever the caller passed in, which decode_fields relies on for an absent
  // source path. If decoding then throws, the global is left partly filled and its old content is
  // gone.
  global = ExternalGlobal{};
  decode_fields(decoder, global);
}

// Globals are written in list order, with repeated names kept as separate records.
void encode_global_list(Encoder& encoder, const std::vector<ExternalGlobal>& globals) {
  encoder.write_sequence(globals, [&](const ExternalGlobal& g) { encode(encoder, g); });
}

std::vector<ExternalGlobal> decode_global_list(Decoder& decoder) {
  return decoder.read_sequence<ExternalGlobal>([&](ExternalGlobal& g) { decode(decoder, g); });
}

// Byte-level entry point: encode_record supplies the Encoder and the list is the whole record. Its
// counterpart is decode_global_list_bytes.
platform::Result<std::vector<std::uint8_t>> encode_global_list_bytes(const std::vector<ExternalGlobal>& globals) {
  return platform::binary::encode_record([&](Encoder& encoder) { encode_global_list(encoder, globals); });
}

// The returned globals own their data as decoded strings and vectors.
platform::Result<std::vector<ExternalGlobal>> decode_global_list_bytes(std::span<const std::uint8_t> bytes) {
  return platform::binary::decode_bytes(bytes, [](Decoder& decoder) { return decode_global_list(decoder); });
}

}  // namespace orvane::engine::annotations::blob_codec
