// Recording and raising a host failure.
#include "server/plugins/lua/host_function.hpp"

#include <string>

#include "server/plugins/lua/host_state.hpp"

namespace orvane::server::plugins {

void record_host_failure(lua_State* L, const std::exception& failure) noexcept {
  HostState& host = host_state(L);
  if (host.host_failed) return;
  host.host_failed = true;
  try {
    host.host_failure = failure.what();
  } catch (const std::exception&) {
    host.host_failure.clear();
  }
}

void raise_host_failure(lua_State* L) {
  {
    const std::string text = "plugin crashed its Lua VM: " + host_state(L).host_failure;
    LiftedMemoryLimit lifted(host_state(L));
    lua_pushlstring(L, text.data(), text.size());
  }
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace orvane::server::plugins
