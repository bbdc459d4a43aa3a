// The pattern engine's faces in the sandbox: find, match, gsub and the two natives behind the
// gmatch prelude. Each reads its limits from the interpreter's data slot.
#pragma once

#include <lua.hpp>

namespace orvane::server::plugins {

int sandbox_string_find(lua_State* L);
int sandbox_string_match(lua_State* L);
int sandbox_string_gsub(lua_State* L);
int sandbox_gmatch_check(lua_State* L);
int sandbox_gmatch_step(lua_State* L);

}  // namespace orvane::server::plugins
