// Creating and closing an interpreter.
#include "server/plugins/lua/lua_state.hpp"

#include <string>

#include "platform/invariant.hpp"

namespace orvane::server::plugins {

namespace {

// Only reached by an error outside every protected call: Lua 5.1 would end the process when a
// panic handler returns, so this one throws and the interpreter is discarded by its owner.
int lua_panic_throws(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  platform::invariant_stop(std::string("Lua panic: ") + (message != nullptr ? message : "(no message)"));
}

}  // namespace

LuaState::LuaState() : host_(std::make_unique<HostState>()) {
  L_ = lua_newstate(host_allocate, host_.get());
  if (L_ == nullptr) platform::invariant_stop("cannot create a Lua interpreter");
  lua_atpanic(L_, lua_panic_throws);
}

LuaState::~LuaState() {
  if (L_ == nullptr) return;
  // Closing frees everything, whatever the limit says.
  host_->limit = kNoMemoryLimit;
  lua_sethook(L_, nullptr, 0, 0);
  lua_close(L_);
}

}  // namespace orvane::server::plugins
