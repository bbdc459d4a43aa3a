// The interpreter's data slot: the exact bytes it holds, its limit, its RunLimits, the recorded
// host failure and the last error the host raised. It is the allocator's user data.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>

#include "server/plugins/sandbox/lua_error.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace orvane::server::plugins {

inline constexpr std::size_t kSandboxMemoryLimit = 33'554'432;
inline constexpr std::size_t kNoMemoryLimit = std::numeric_limits<std::size_t>::max();

struct HostState {
  std::size_t in_use = 0;
  std::size_t limit = kNoMemoryLimit;
  // Bytes allocated since the last forced collection (the count hook forces one when memory runs short).
  std::size_t allocated_since_collect = 0;
  std::shared_ptr<RunLimits> limits;
  // A host exception caught in a native function: plug-in code's pcall must not stop it.
  bool host_failed = false;
  std::string host_failure;
  // The last error text the host raised, and its kind, so the outcome can recognise it.
  bool has_last_error = false;
  LuaErrorKind last_error_kind = LuaErrorKind::runtime;
  std::string last_error_text;
  // The traceback the limited call's message handler took for a plug-in's own error; kept here
  // rather than in a new Lua string, so that a huge message is not copied inside the limit.
  bool has_error_traceback = false;
  std::string error_traceback;

  // Counts host-held bytes (a gsub result, a print text) against the limit; false when refused.
  bool charge_bytes(std::size_t bytes);
  void release_bytes(std::size_t bytes);
};

HostState& host_state(lua_State* L);

// The allocator every interpreter is created with: exact counts, frees and shrinks never fail,
// growth past the limit gives null.
void* host_allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept;

// Lifts the memory limit for its lifetime (host bookkeeping that must not fail).
class LiftedMemoryLimit {
 public:
  explicit LiftedMemoryLimit(HostState& host) : host_(host), saved_(host.limit) { host.limit = kNoMemoryLimit; }
  ~LiftedMemoryLimit() { host_.limit = saved_; }
  LiftedMemoryLimit(const LiftedMemoryLimit&) = delete;
  LiftedMemoryLimit& operator=(const LiftedMemoryLimit&) = delete;

 private:
  HostState& host_;
  std::size_t saved_;
};

}  // namespace orvane::server::plugins
