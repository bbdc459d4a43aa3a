// Stored form of the function records.
#include "engine/pre_globals/blob/function_records_codec.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "engine/pre_globals/blob/analysis_records_codec.hpp"
#include "engine/pre_globals/blob/stored_record.hpp"

namespace orvane::engine::pre_globals::blob {

using namespace analysis::model;

namespace {
// Writes and reads function records together with their overloads, return projections and the
// small records of their fields. The function itself goes through the shared stored-field helpers,
// while the other records list their fields by hand, so their write and read must be changed
// together. Annotation types inside overloads are unwrapped from an opaque box on the way out and
// wrapped again on the way in.
constexpr std::uint32_t PROJECTION_KIND_VARIANTS = 2;
}  // namespace

void Codec<Function>::write(Encoder& e, const Function& value) { write_stored_fields(e, value); }

void Codec<Function>::read(Decoder& d, Function& value) {
  read_stored_fields(d, value);
  // The reader fills an existing object, so these two are cleared explicitly; otherwise a reused
  // Function could keep the message and guard of its earlier contents.
  value.deprecated_message.reset();
  value.inferred_guard.reset();
}

void Codec<core::ResolvedOverload>::write(Encoder& e, const core::ResolvedOverload& value) {
  write_value(e, value.params, "ResolvedOverload::params");
  write_value(e, value.returns, "ResolvedOverload::returns");
  write_value(e, value.returns_raw, "ResolvedOverload::returns_raw");
  e.write_bool(value.is_return_only);
  write_value(e, value.description, "ResolvedOverload::description");
  // Two flags of the same type follow each other here: swapping them on one side would still
  // decode without an error, but with their meanings exchanged.
  e.write_bool(value.has_vararg_tail);
  e.write_bool(value.is_vararg);
  write_value(e, value.returns_self_type_args, "ResolvedOverload::returns_self_type_args");
}

void Codec<core::ResolvedOverload>::read(Decoder& d, core::ResolvedOverload& value) {
  read_value(d, value.params);
  read_value(d, value.returns);
  read_value(d, value.returns_raw);
  value.is_return_only = d.read_bool();
  read_value(d, value.description);
  value.has_vararg_tail = d.read_bool();
  value.is_vararg = d.read_bool();
  read_value(d, value.returns_self_type_args);
}

void Codec<core::ResolvedOverloadParam>::write(Encoder& e, const core::ResolvedOverloadParam& value) {
  e.write_string(value.name, "ResolvedOverloadParam::name");
  write_value(e, value.typ, "ResolvedOverloadParam::typ");
  e.write_bool(value.optional);
}

void Codec<core::ResolvedOverloadParam>::read(Decoder& d, core::ResolvedOverloadParam& value) {
  value.name = d.read_string();
  read_value(d, value.typ);
  value.optional = d.read_bool();
}

void Codec<core::AnnotationTypeBox>::write(Encoder& e, const core::AnnotationTypeBox& value) {
  const AnnotationType* type = value.get<AnnotationType>();
  // The lookup gives null when the box does not hold an AnnotationType. There is nothing to store
  // then, so encoding fails; what was written for the overload before this point is not taken back
  // here.
  if (type == nullptr) {
    throw platform::binary::EncodeError("an overload holds no parsed annotation type where one is stored");
  }
  Codec<AnnotationType>::write(e, *type);
}

void Codec<core::AnnotationTypeBox>::read(Decoder& d, core::AnnotationTypeBox& value) {
  // Decoding goes into a local, so the box is replaced only once the whole type has been read.
  AnnotationType type;
  Codec<AnnotationType>::read(d, type);
  value = core::AnnotationTypeBox(std::move(type));
}

void Codec<ProjectionKind>::write(Encoder& e, const ProjectionKind& value) {
  // The position in the variant is stored, so the order of the alternatives in ProjectionKind is
  // part of the format.
  e.write_variant(static_cast<std::uint32_t>(value.index()));
  if (const auto* params = std::get_if<annotations::UtilityParams>(&value)) {
    e.write_string(params->generic, "ProjectionKind::Params");
  } else if (const auto* returns = std::get_if<annotations::UtilityReturns>(&value)) {
    e.write_string(returns->generic, "ProjectionKind::Return");
    e.write_optional_string(returns->index, "ProjectionKind::Return");
  }
}

void Codec<ProjectionKind>::read(Decoder& d, ProjectionKind& value) {
  // With a count of 2 the number is either 0 or 1, so whatever is not 0 is the returns form.
  if (d.read_variant(PROJECTION_KIND_VARIANTS) == 0) {
    value = annotations::UtilityParams{d.read_string()};
    return;
  }
  annotations::UtilityReturns returns;
  // The reads are separate statements because the name must be taken before the optional index
  // text.
  returns.generic = d.read_string();
  returns.index = d.read_optional_string();
  value = std::move(returns);
}

void Codec<GenericParam>::write(Encoder& e, const GenericParam& value) {
  e.write_string(value.name, "Function::generics");
  // The constraint is stored here as a type, whereas GenericConstraintText below stores it as
  // optional text.
  write_value(e, value.constraint, "Function::generics");
}
void Codec<GenericParam>::read(Decoder& d, GenericParam& value) {
  value.name = d.read_string();
  read_value(d, value.constraint);
}

void Codec<GenericConstraintText>::write(Encoder& e, const GenericConstraintText& value) {
  e.write_string(value.name, "Function::generic_constraints_raw");
  e.write_optional_string(value.constraint, "Function::generic_constraints_raw");
}
void Codec<GenericConstraintText>::read(Decoder& d, GenericConstraintText& value) {
  value.name = d.read_string();
  value.constraint = d.read_optional_string();
}

void Codec<BuildsField>::write(Encoder& e, const BuildsField& value) {
  e.write_u64(value.param);
  // The type is stored between the parameter number and the flag, by the codec for value types.
  Codec<core::ValueType>::write(e, value.type);
  e.write_bool(value.flag);
}
void Codec<BuildsField>::read(Decoder& d, BuildsField& value) {
  value.param = d.read_u64();
  Codec<core::ValueType>::read(d, value.type);
  value.flag = d.read_bool();
}

void Codec<TypeNarrows>::write(Encoder& e, const TypeNarrows& value) {
  e.write_u64(value.subject);
  // Despite its name, `class_name` is a number like `subject` and not a text. As both are u64,
  // only their order tells them apart.
  e.write_u64(value.class_name);
}
void Codec<TypeNarrows>::read(Decoder& d, TypeNarrows& value) {
  value.subject = d.read_u64();
  value.class_name = d.read_u64();
}

void Codec<EventParams>::write(Encoder& e, const EventParams& value) {
  e.write_string(value.family, "Function::event_params");
  e.write_u64(value.position);
}
void Codec<EventParams>::read(Decoder& d, EventParams& value) {
  value.family = d.read_string();
  value.position = d.read_u64();
}

void Codec<RequiresConstraint>::write(Encoder& e, const RequiresConstraint& value) {
  // Both fields are texts, so the reader cannot notice a swapped order; the type parameter has to
  // come first on both sides.
  e.write_string(value.type_param, "Function::requires_constraints");
  e.write_string(value.constraint, "Function::requires_constraints");
}
void Codec<RequiresConstraint>::read(Decoder& d, RequiresConstraint& value) {
  value.type_param = d.read_string();
  value.constraint = d.read_string();
}

}  // namespace orvane::engine::pre_globals::blob
