// Building range tables with raw sets: a plug-in's own metatables never take part.
#include "server/plugins/bridge/range_to_lua.hpp"

namespace orvane::server::plugins::bridge {

void range_to_lua(lua_State* L, std::uint32_t start, std::uint32_t end) {
  lua_createtable(L, 0, 0);
  lua_pushliteral(L, "start");
  lua_pushnumber(L, static_cast<lua_Number>(start));
  lua_rawset(L, -3);
  lua_pushliteral(L, "end");
  lua_pushnumber(L, static_cast<lua_Number>(end));
  lua_rawset(L, -3);
}

}  // namespace orvane::server::plugins::bridge
