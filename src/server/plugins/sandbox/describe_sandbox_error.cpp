// Describing errors, and the traceback handler.
#include "server/plugins/sandbox/describe_sandbox_error.hpp"

#include <string_view>

#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/lua/traceback.hpp"

namespace orvane::server::plugins {

namespace {

// Recognises an error that host code raised by comparing it with the text the host recorded. Both
// the handler and the description use it, so they agree on which errors get no second traceback.
bool is_last_host_text(const HostState& host, std::string_view text) {
  return host.has_last_error && text == host.last_error_text;
}

int add_traceback_handler_body(lua_State* L) {
  // Tested before lua_tolstring, which would turn a number into a string in place and so change
  // the error value.
  if (lua_type(L, 1) != LUA_TSTRING) return 1;
  std::size_t len = 0;
  const char* s = lua_tolstring(L, 1, &len);
  const std::string_view message(s, len);
  HostState& host = host_state(L);
  if (is_last_host_text(host, message)) return 1;
  host.error_traceback = lua_traceback(L, 1);
  host.has_error_traceback = true;
  // Drops whatever lies above the error value, so that the value returned is the one that came in.
  lua_settop(L, 1);
  return 1;
}

}  // namespace

std::string describe_sandbox_error(lua_State* L, int status) {
  // Decided by the status alone, because Lua runs no message handler for a memory error and no
  // traceback was noted.
  if (status == LUA_ERRMEM) return kMemoryLimitText;
  const HostState& host = host_state(L);
  if (lua_type(L, -1) == LUA_TSTRING) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    const std::string_view text(s, len);
    if (is_last_host_text(host, text)) {
      return host.last_error_kind == LuaErrorKind::memory ? std::string(kMemoryLimitText) : std::string(text);
    }
    if (status == LUA_ERRSYNTAX) return "syntax error: " + std::string(text);
    std::string out = "runtime error: ";
    out += text;
    if (host.has_error_traceback) {
      out += '\n';
      out += host.error_traceback;
    }
    return out;
  }
  // Numbers land here too: error(42) gives "(error object is a number value)" and error({}) names
  // a table.
  return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

int add_traceback_handler(lua_State* L) { return host_function<add_traceback_handler_body>(L); }

}  // namespace orvane::server::plugins
