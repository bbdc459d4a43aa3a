// The guard's refusal.
#include "server/plugins/bridge/memory_guard.hpp"

#include "server/plugins/lua/host_error.hpp"

namespace orvane::server::plugins::bridge {

void raise_guard_memory_error(lua_State* L) {
  // The interpreter is over its limit: the error's text and traceback could not be allocated
  // under it. The unwinding restores the limit.
  LiftedMemoryLimit lifted(host_state(L));
  raise_memory_error(L, kNotEnoughMemory);
}

}  // namespace orvane::server::plugins::bridge
