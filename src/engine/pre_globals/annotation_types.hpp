// Annotation types to value types against a store under construction: arrays, table
// literals, map forms, fun types and generic class instances become store records.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/value_type.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/generics.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::pre_globals {

using annotations::AnnotationType;
using annotations::GenericDecl;

// The value type of an annotation, appending the tables and functions it denotes to the
// view's store; nothing when it names nothing the store knows. The generic stack is left
// as it was found.
std::optional<core::ValueType> resolve_annotation_type(const AnnotationType& type, std::span<const GenericDecl> generics,
                                                       StoreBuildView& view);

// The shape of a generic class instance: its index types (either may be absent) and the class.
struct GenericClassShape {
  std::optional<core::ValueType> key;
  TableIndex class_table;
  std::optional<core::ValueType> value;
};
// Nothing when `name` is not a generic class taking exactly `args.size()` arguments.
std::optional<GenericClassShape> resolve_generic_class_shape(std::string_view name, std::span<const AnnotationType> args,
                                                             std::span<const GenericDecl> generics,
                                                             StoreBuildView& view);

// (key, value) of a parent text `table<K, V>` or of a generic class instance with index types.
std::optional<std::pair<core::ValueType, core::ValueType>> key_value_types_of_text(
    std::string_view text, std::span<const GenericDecl> generics, StoreBuildView& view);

// The conversion by name maps only: creates nothing, expands parameterized aliases.
std::optional<core::ValueType> resolve_type_by_names(const AnnotationType& type,
                                                     const ClassMap& classes, const AliasMap& aliases,
                                                     const ParameterizedAliasMap& parameterized,
                                                     annotations::GenericExpansionStack& stack);
// The same with a fresh stack.
std::optional<core::ValueType> resolve_type_by_names_fresh(const AnnotationType& type, const ClassMap& classes,
                                                           const AliasMap& aliases,
                                                           const ParameterizedAliasMap& parameterized);

}  // namespace orvane::engine::pre_globals
