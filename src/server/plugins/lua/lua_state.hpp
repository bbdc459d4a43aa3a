// The owning handle of one interpreter: made with the counting allocator and a panic handler
// that throws; closed once every reference into it is gone.
#pragma once

#include <lua.hpp>

#include <memory>

#include "server/plugins/lua/host_state.hpp"

namespace orvane::server::plugins {

class LuaState {
 public:
  // Throws platform::InvariantError when the interpreter cannot be made.
  LuaState();
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* get() const { return L_; }
  HostState& host() const { return *host_; }

 private:
  std::unique_ptr<HostState> host_;
  lua_State* L_ = nullptr;
};

}  // namespace orvane::server::plugins
