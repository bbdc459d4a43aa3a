// The sandbox's pcall: the interpreter's protected call that lets a host failure through.
#pragma once

#include <lua.hpp>

namespace orvane::server::plugins {

int sandbox_pcall(lua_State* L);

}  // namespace orvane::server::plugins
