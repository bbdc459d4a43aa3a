// The raise forms of the host's errors.
#include "server/plugins/lua/host_error.hpp"

#include <string>

#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/lua/traceback.hpp"

namespace orvane::server::plugins {

namespace {

[[noreturn]] void raise_host_text(lua_State* L, std::string_view prefix, std::string_view message, LuaErrorKind kind) {
  {
    std::string text;
    text.reserve(prefix.size() + message.size() + 64);
    text += prefix;
    text += message;
    text += '\n';
    text += lua_traceback(L, 0);
    HostState& host = host_state(L);
    // The push may itself fail for memory; the recorded text then names what was meant.
    host.has_last_error = true;
    host.last_error_kind = kind;
    host.last_error_text = text;
    lua_pushlstring(L, text.data(), text.size());
  }
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace

void raise_runtime_error(lua_State* L, std::string_view message) {
  raise_host_text(L, "runtime error: ", message, LuaErrorKind::runtime);
}

void raise_memory_error(lua_State* L, std::string_view message) {
  raise_host_text(L, "memory error: ", message, LuaErrorKind::memory);
}

void raise_plain_error(lua_State* L, std::string_view message) {
  raise_host_text(L, "", message, LuaErrorKind::runtime);
}

void raise_lua_error(lua_State* L, const LuaError& error) {
  if (error.kind == LuaErrorKind::memory) raise_memory_error(L, error.message);
  raise_runtime_error(L, error.message);
}

void raise_argument_error(lua_State* L, int position, std::string_view function, std::string_view detail) {
  std::string message = "bad argument #" + std::to_string(position) + " to '";
  message += function;
  message += "' (";
  message += detail;
  message += ')';
  raise_plain_error(L, message);
}

void reserve_results(lua_State* L, int results) {
  if (lua_checkstack(L, results + 1) == 0) raise_plain_error(L, "stack overflow (too many results)");
}

}  // namespace orvane::server::plugins
