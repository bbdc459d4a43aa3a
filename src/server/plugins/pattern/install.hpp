// Puts find, match, gsub and the gmatch prelude's iterator into the sandbox string table.
#pragma once

#include <lua.hpp>

namespace orvane::server::plugins {

inline constexpr const char* kGmatchPreludeName = "=gmatch";

// `string_table` is a stack index of the sandbox string table. Runs inside the creation's
// protected call: a failure is raised as the interpreter's error.
void install_pattern_functions(lua_State* L, int string_table);

}  // namespace orvane::server::plugins
