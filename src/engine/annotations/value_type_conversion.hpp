// Annotation types to core value types without creating records: built-in names, literals,
// classes, aliases and the generic parameters in scope, over any kind of name map.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/ids.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/generics.hpp"
#include "engine/annotations/name_lookup.hpp"

namespace orvane::engine::annotations {

using ClassNames = NameLookup<core::TableIndex>;
using AliasNames = NameLookup<core::ValueType>;

// The one conversion; nested types are resolved against the same maps and generics. Nothing
// when the annotation names nothing usable (an unknown name, a tuple, `secret` of nothing).
std::optional<core::ValueType> resolve_annotation_type(const AnnotationType& type, std::span<const GenericDecl> generics,
                                                       const ClassNames& classes, const AliasNames& aliases);

// The same over plain string-keyed maps (the stub store's own).
template <class ClassMap, class AliasMap>
std::optional<core::ValueType> resolve_annotation_type_plain(const AnnotationType& type,
                                                             std::span<const GenericDecl> generics,
                                                             const ClassMap& classes, const AliasMap& aliases) {
  return resolve_annotation_type(type, generics, MapNames<ClassMap>(classes), MapNames<AliasMap>(aliases));
}

// Joins the members of a union that resolved (`asked` members were written): none for none;
// Any when some failed and only nils are left; the single member; else their union.
std::optional<core::ValueType> type_from_member_types(std::size_t asked, std::vector<core::ValueType> members);

// A Lua number literal as a type name: optional '-', then hex digits after 0x, or decimal
// digits with at most one '.' before an optional exponent.
bool is_numeric_literal(std::string_view text);

}  // namespace orvane::engine::annotations
