// Taking, pushing and releasing registry references.
#include "server/plugins/lua/lua_ref.hpp"

#include <utility>

namespace orvane::server::plugins {

namespace {

struct LuaRefRelease {
  int ref;
};

int lua_ref_release_body(lua_State* L) {
  auto* release = static_cast<LuaRefRelease*>(lua_touserdata(L, 1));
  luaL_unref(L, LUA_REGISTRYINDEX, release->ref);
  return 0;
}

}  // namespace

LuaRef LuaRef::take_top(std::shared_ptr<LuaState> state) {
  LuaRef out;
  out.ref_ = luaL_ref(state->get(), LUA_REGISTRYINDEX);
  out.state_ = std::move(state);
  return out;
}

LuaRef LuaRef::adopt(std::shared_ptr<LuaState> state, int ref) {
  LuaRef out;
  out.ref_ = ref;
  out.state_ = std::move(state);
  return out;
}

LuaRef::~LuaRef() { release(); }

LuaRef::LuaRef(LuaRef&& other) noexcept
    : state_(std::move(other.state_)), ref_(std::exchange(other.ref_, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    ref_ = std::exchange(other.ref_, LUA_NOREF);
  }
  return *this;
}

bool LuaRef::push(lua_State* L) const {
  if (!valid() || state_->get() != L) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  return true;
}

void LuaRef::release() noexcept {
  // After a host failure the interpreter is not entered again; lua_close frees the slot.
  if (state_ != nullptr && ref_ != LUA_NOREF && ref_ != LUA_REFNIL && !state_->host().host_failed) {
    lua_State* L = state_->get();
    // luaL_unref may allocate the free-list slot: outside a protected call an allocation past
    // the limit would meet the panic handler, so it runs protected with the limit lifted and
    // its error is dropped. No hook may fire in it either.
    LiftedMemoryLimit lifted(state_->host());
    lua_Hook hook = lua_gethook(L);
    const int mask = lua_gethookmask(L);
    const int count = lua_gethookcount(L);
    lua_sethook(L, nullptr, 0, 0);
    LuaRefRelease request{ref_};
    if (lua_cpcall(L, lua_ref_release_body, &request) != 0) lua_pop(L, 1);
    lua_sethook(L, hook, mask, count);
  }
  ref_ = LUA_NOREF;
  state_.reset();
}

}  // namespace orvane::server::plugins
