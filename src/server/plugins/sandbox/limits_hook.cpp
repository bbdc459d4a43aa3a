// Count and call events; the forced collection when memory runs short.
#include "server/plugins/sandbox/limits_hook.hpp"

#include <optional>

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_state.hpp"

namespace orvane::server::plugins {

namespace {

constexpr std::size_t kForcedCollectGap = 4u << 20;

// Lua 5.1 does not collect before an allocation fails: without this, live data of half the
// limit plus garbage-producing loops would fail long before the limit is really reached.
void collect_when_short(lua_State* L, HostState& host) {
  if (host.limit == kNoMemoryLimit) return;
  if (host.in_use <= host.limit / 4 * 3 || host.allocated_since_collect < kForcedCollectGap) return;
  host.allocated_since_collect = 0;
  lua_gc(L, LUA_GCCOLLECT, 0);
}

}  // namespace

void limits_hook(lua_State* L, lua_Debug* ar) {
  HostState& host = host_state(L);
  if (host.limits == nullptr) return;
  std::optional<LuaError> error;
  if (ar->event == LUA_HOOKCOUNT) {
    error = host.limits->check_hook(kHookInstructionCount);
    if (!error) collect_when_short(L, host);
  } else {
    // A call is charged nothing: a recorded abort, then the deadline.
    const auto reason = static_cast<AbortReason>(host.limits->abort_reason.load());
    if (reason != AbortReason::none) {
      error = host.limits->abort_error(reason);
    } else if (host.limits->elapsed_ns() > host.limits->deadline_ns.load()) {
      error = host.limits->abort_error(AbortReason::time_limit);
    }
  }
  if (error) raise_lua_error(L, *error);
}

void install_limits_hook(lua_State* L) {
  lua_sethook(L, limits_hook, LUA_MASKCALL | LUA_MASKCOUNT, kHookInstructionCount);
}

}  // namespace orvane::server::plugins
