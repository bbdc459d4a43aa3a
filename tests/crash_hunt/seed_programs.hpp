// The programs the hunt starts from besides the repository's fixtures: a few written by hand
// over the annotation language and add-on idioms, and a few generated ones.
#pragma once

#include <vector>

#include "crash_hunt/mutate.hpp"

namespace orvane::test::crash_hunt {

std::vector<NamedInput> seed_programs();

}  // namespace orvane::test::crash_hunt
