// The memory guard of every list and data-table builder: refused above 32 MiB in use, otherwise
// run with the interpreter's limit lifted, so that an answer is never refused half-way; the
// limit is 32 MiB again on every exit. No plug-in code runs while it is lifted: builders set
// every field raw, and plug-in code has no finaliser.
#pragma once

#include <lua.hpp>

#include <utility>

#include "server/plugins/lua/host_state.hpp"

namespace orvane::server::plugins::bridge {

inline constexpr const char* kNotEnoughMemory = "not enough memory";

// Raises "memory error: not enough memory" with the limit lifted for the error's own text.
[[noreturn]] void raise_guard_memory_error(lua_State* L);

// Sets the limit to 32 MiB when it ends, whatever it was before, also while a Lua error unwinds.
class LimitLifted {
 public:
  explicit LimitLifted(HostState& host) : host_(host) { host_.limit = kNoMemoryLimit; }
  ~LimitLifted() { host_.limit = kSandboxMemoryLimit; }
  LimitLifted(const LimitLifted&) = delete;
  LimitLifted& operator=(const LimitLifted&) = delete;

 private:
  HostState& host_;
};

template <class Step>
void with_memory_limit_lifted(lua_State* L, Step&& step) {
  HostState& host = host_state(L);
  if (host.in_use > kSandboxMemoryLimit) raise_guard_memory_error(L);
  LimitLifted lifted(host);
  std::forward<Step>(step)();
}

}  // namespace orvane::server::plugins::bridge
