// Context-free tests, name collection and rewrites of annotation types.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

// `nil` directly or as a union member, looking through VarArgs wrappers.
bool contains_nil(const AnnotationType& type);
// A backtick type in a position callers act on (unions, intersections, tuple elements).
bool contains_backtick(const AnnotationType& type);
// A Tuple, or a non-empty Union whose members are all Tuples.
bool is_tuple_form(const AnnotationType& type);
// A Simple type named by a key of the map becomes the mapped type; not recursive.
AnnotationType substitute_named_type(const AnnotationType& type,
                                     const std::unordered_map<std::string, AnnotationType>& names);
// Every name the type mentions, as written (built-in names and quoted literals included).
void collect_names(const AnnotationType& type, std::unordered_set<std::string>& out);
// The name is among the names the type mentions (collect_names).
bool annotation_mentions_name(std::string_view name, const AnnotationType& type);
// The type or a type nested in it is a Simple type whose name is in the list.
bool contains_any_of(const AnnotationType& type, std::span<const std::string> names);

}  // namespace orvane::engine::annotations
