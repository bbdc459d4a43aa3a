// The trampoline every native function goes through: a host exception is recorded as the host
// failure and a Lua error is raised after the handler. The interpreter's own unwinding object
// is no std::exception and passes untouched.
#pragma once

#include <lua.hpp>

#include <exception>

namespace orvane::server::plugins {

// Records the exception in flight as the interpreter's host failure (the first one stays).
void record_host_failure(lua_State* L, const std::exception& failure) noexcept;
// Raises the recorded host failure's text as a Lua error; every protected call of the host
// then raises it again.
[[noreturn]] void raise_host_failure(lua_State* L);

template <int (*Body)(lua_State*)>
int host_function(lua_State* L) {
  try {
    return Body(L);
  } catch (const std::exception& failure) {
    record_host_failure(L, failure);
  }
  raise_host_failure(L);
}

}  // namespace orvane::server::plugins
