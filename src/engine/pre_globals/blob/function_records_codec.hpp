// Stored form of the function records of the stub store: Function with its
// overloads (ResolvedOverload, ResolvedOverloadParam), return projections
// (ProjectionKind) and the small records of its fields.
#pragma once

#include "core/overload.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/pre_globals/blob/value_codec.hpp"

namespace orvane::engine::pre_globals::blob {

// The 48 stored fields; `deprecated_message` and `inferred_guard` read back absent.
template <>
struct Codec<analysis::model::Function> {
  static void write(Encoder& e, const analysis::model::Function& value);
  static void read(Decoder& d, analysis::model::Function& value);
};

template <>
struct Codec<core::ResolvedOverload> {
  static void write(Encoder& e, const core::ResolvedOverload& value);
  static void read(Decoder& d, core::ResolvedOverload& value);
};

template <>
struct Codec<core::ResolvedOverloadParam> {
  static void write(Encoder& e, const core::ResolvedOverloadParam& value);
  static void read(Decoder& d, core::ResolvedOverloadParam& value);
};

// An annotation type held opaquely by the core: stored as the AnnotationType itself.
template <>
struct Codec<core::AnnotationTypeBox> {
  static void write(Encoder& e, const core::AnnotationTypeBox& value);
  static void read(Decoder& d, core::AnnotationTypeBox& value);
};

// Two variants: 0 Params (the generic's name), 1 Return (the generic's name, optional index text).
template <>
struct Codec<analysis::model::ProjectionKind> {
  static void write(Encoder& e, const analysis::model::ProjectionKind& value);
  static void read(Decoder& d, analysis::model::ProjectionKind& value);
};

// (name, optional constraint type)
template <>
struct Codec<analysis::model::GenericParam> {
  static void write(Encoder& e, const analysis::model::GenericParam& value);
  static void read(Decoder& d, analysis::model::GenericParam& value);
};

// (name, optional constraint text)
template <>
struct Codec<analysis::model::GenericConstraintText> {
  static void write(Encoder& e, const analysis::model::GenericConstraintText& value);
  static void read(Decoder& d, analysis::model::GenericConstraintText& value);
};

// (u64, ValueType, bool)
template <>
struct Codec<analysis::model::BuildsField> {
  static void write(Encoder& e, const analysis::model::BuildsField& value);
  static void read(Decoder& d, analysis::model::BuildsField& value);
};

// (u64, u64)
template <>
struct Codec<analysis::model::TypeNarrows> {
  static void write(Encoder& e, const analysis::model::TypeNarrows& value);
  static void read(Decoder& d, analysis::model::TypeNarrows& value);
};

// (text, u64)
template <>
struct Codec<analysis::model::EventParams> {
  static void write(Encoder& e, const analysis::model::EventParams& value);
  static void read(Decoder& d, analysis::model::EventParams& value);
};

// (text, text)
template <>
struct Codec<analysis::model::RequiresConstraint> {
  static void write(Encoder& e, const analysis::model::RequiresConstraint& value);
  static void read(Decoder& d, analysis::model::RequiresConstraint& value);
};

}  // namespace orvane::engine::pre_globals::blob
