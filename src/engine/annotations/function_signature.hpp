// The function type behind an annotation (through aliases and an optional nil) and its signature.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/name_lookup.hpp"

namespace orvane::engine::annotations {

// Alias name to aliased annotation type.
using AliasTypeLookup = NameLookup<AnnotationType>;

struct FunctionTypeBehind {
  enum Code : std::uint8_t {
    Function = 0,         // `type` is a Fun
    NilableFunction = 1,  // `type` is a Fun, and the annotation also allows nil
    None = 2,             // no function type was found; `type` is blank
  };
  AnnotationType type;
  Code code = None;
};

// Looks through a NonNil wrapper or a union of one type with nil, then follows aliases (the
// first map before the second) until a Fun is reached; a cycle or an unknown name gives none.
FunctionTypeBehind function_type_behind(const AnnotationType& type, const AliasTypeLookup& first,
                                        const AliasTypeLookup& second);

// The signature of a function annotation: a `fun(...)` name, a Fun, or the Fun behind aliases.
// Its return-only flag is always clear; the nil code of the search is not passed on.
std::optional<OverloadSig> annotation_function_signature(const AnnotationType& type, const AliasTypeLookup& first,
                                                         const AliasTypeLookup& second);

}  // namespace orvane::engine::annotations
