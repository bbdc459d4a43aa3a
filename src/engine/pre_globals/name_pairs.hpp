// Sets of (class, field) name pairs the pre-resolved globals build fills from lists,
// leaving out the pairs another source already accounts for.
#pragma once

#include <string>
#include <utility>

#include "engine/annotations/self_fields.hpp"

namespace orvane::engine::pre_globals {

using OwnedNamePair = std::pair<std::string, std::string>;

// Adds a copy of `pair` to `out` unless `excluded` holds an equal pair.
void insert_name_pair_unless_excluded(const annotations::ClassFieldSet& excluded, annotations::ClassFieldSet& out,
                                      const OwnedNamePair& pair);

}  // namespace orvane::engine::pre_globals
