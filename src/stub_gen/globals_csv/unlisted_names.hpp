// The name filter of the global-variable writers: a name that neither of two sets holds.
#pragma once

#include <string_view>

#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// True when `name` is in neither set; an empty set is not searched.
bool is_unlisted_global_name(const NameSet& first, const NameSet& second, std::string_view name);

}  // namespace orvane::stub_gen
