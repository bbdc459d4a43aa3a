// Raising the host's errors in plug-in code: "runtime error: " or "memory error: " (none for
// argument and conversion errors), the message and the traceback at the raise point. The text
// and its kind stay in HostState so that the outcome recognises them.
#pragma once

#include <lua.hpp>

#include <string_view>

#include "server/plugins/sandbox/lua_error.hpp"

namespace orvane::server::plugins {

[[noreturn]] void raise_runtime_error(lua_State* L, std::string_view message);
[[noreturn]] void raise_memory_error(lua_State* L, std::string_view message);
// Argument, self and conversion errors: no prefix.
[[noreturn]] void raise_plain_error(lua_State* L, std::string_view message);
[[noreturn]] void raise_lua_error(lua_State* L, const LuaError& error);

// "bad argument #<n> to '<function>' (<detail>)", a plain error.
[[noreturn]] void raise_argument_error(lua_State* L, int position, std::string_view function, std::string_view detail);

// Grows the stack for `results` values plus one, or fails with the binding's stack error.
void reserve_results(lua_State* L, int results);

}  // namespace orvane::server::plugins
