// The `@flavor-narrows` list reader, shared by the annotation reader and the
// malformed-annotation rule.
#pragma once

#include <string_view>
#include <vector>

namespace orvane::engine::annotations {

// The names of split_annotation_words, then the first word after the last name that
// no comma separates from it (description cut, "--" words refused); that word is
// also the last of `names`.
struct FlavorList {
  std::vector<std::string_view> names;
  bool unseparated_last = false;
};

FlavorList parse_flavor_list(std::string_view text);

}  // namespace orvane::engine::annotations
