// A registry reference to a Lua value, valid only in the interpreter that made it.
#pragma once

#include <lua.hpp>

#include <memory>

#include "server/plugins/lua/lua_state.hpp"

namespace orvane::server::plugins {

class LuaRef {
 public:
  LuaRef() = default;
  // Takes the value on top of L's stack (popping it) into the registry. Call inside a
  // protected call: the registry may grow.
  static LuaRef take_top(std::shared_ptr<LuaState> state);
  // Owns a reference that luaL_ref made in `state`.
  static LuaRef adopt(std::shared_ptr<LuaState> state, int ref);
  ~LuaRef();
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(LuaRef&& other) noexcept;
  LuaRef(const LuaRef&) = delete;
  LuaRef& operator=(const LuaRef&) = delete;

  bool valid() const { return state_ != nullptr && ref_ != LUA_NOREF; }
  // Pushes the value onto L; false (nothing pushed) when L is not the interpreter that made it.
  bool push(lua_State* L) const;
  const LuaState* owner() const { return state_.get(); }

 private:
  void release() noexcept;
  // Holding the interpreter keeps lua_close after the last reference's release.
  std::shared_ptr<LuaState> state_;
  int ref_ = LUA_NOREF;
};

}  // namespace orvane::server::plugins
