// The signature text of the function type that an annotation names through function aliases.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/name_lookup.hpp"

namespace orvane::engine::annotations {

// A Fun gives its text, a `fun(...)` name itself; any other name not in `visited` is marked
// and followed through the file's function aliases, then the store's. Anything else: nothing.
std::optional<std::string> expand_fun_alias_text(const AnnotationType& type, const NameLookup<AnnotationType>& file_aliases,
                                                 const NameLookup<AnnotationType>& store_aliases,
                                                 std::unordered_set<std::string>& visited);

}  // namespace orvane::engine::annotations
