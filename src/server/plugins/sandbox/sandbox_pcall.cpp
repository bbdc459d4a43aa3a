// pcall over lua_pcall, raising again when a host failure was recorded inside.
#include "server/plugins/sandbox/sandbox_pcall.hpp"

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/lua/host_state.hpp"

namespace orvane::server::plugins {

namespace {

int sandbox_pcall_body(lua_State* L) {
  const int n = lua_gettop(L);
  if (n == 0) raise_plain_error(L, "not enough arguments to pcall");
  const int status = lua_pcall(L, n - 1, LUA_MULTRET, 0);
  if (host_state(L).host_failed) raise_host_failure(L);
  reserve_results(L, 1);
  lua_pushboolean(L, status == 0 ? 1 : 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}

}  // namespace

int sandbox_pcall(lua_State* L) { return host_function<sandbox_pcall_body>(L); }

}  // namespace orvane::server::plugins
