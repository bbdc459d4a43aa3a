// Reading a pattern call's arguments from the interpreter's stack: subjects and patterns as
// strings (numbers in their string form), start positions and maxima as library integers.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::server::plugins {

// The argument at the 0-based `index` as a string (a number is converted in place), or the
// bad-argument error "string expected, got <type>" ("no value" past the list) naming `function`.
std::string_view pattern_arg_string(lua_State* L, int index, const char* function);

// An optional integer argument at the 0-based `index`: absent or nil gives nothing; a number or
// numeric string is truncated toward zero; anything else is the "number expected" error.
std::optional<std::int64_t> pattern_arg_optional_integer(lua_State* L, int index, const char* function);

}  // namespace orvane::server::plugins
