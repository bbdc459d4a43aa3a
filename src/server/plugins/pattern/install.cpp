// The installer and the gmatch prelude's text.
#include "server/plugins/pattern/install.hpp"

#include <cstring>

#include "server/plugins/pattern/pattern_lua.hpp"

namespace orvane::server::plugins {

namespace {

// Given check and step, a gmatch whose iterator keeps its position in Lua and asks step for
// the next match and the position after it.
constexpr const char* kGmatchPrelude = R"(
local check, step = ...
return function(...)
    local s, p = check(...)
    local position = 0
    local function advance(next_position, ...)
        if next_position == nil then
            return
        end
        position = next_position
        return ...
    end
    return function()
        return advance(step(s, p, position))
    end
end
)";

}  // namespace

void install_pattern_functions(lua_State* L, int string_table) {
  string_table = string_table < 0 ? lua_gettop(L) + string_table + 1 : string_table;
  lua_pushcfunction(L, sandbox_string_find);
  lua_setfield(L, string_table, "find");
  lua_pushcfunction(L, sandbox_string_match);
  lua_setfield(L, string_table, "match");
  lua_pushcfunction(L, sandbox_string_gsub);
  lua_setfield(L, string_table, "gsub");
  if (luaL_loadbuffer(L, kGmatchPrelude, std::strlen(kGmatchPrelude), kGmatchPreludeName) != 0) lua_error(L);
  lua_newtable(L);
  lua_setfenv(L, -2);
  lua_pushcfunction(L, sandbox_gmatch_check);
  lua_pushcfunction(L, sandbox_gmatch_step);
  lua_call(L, 2, 1);
  lua_setfield(L, string_table, "gmatch");
}

}  // namespace orvane::server::plugins
