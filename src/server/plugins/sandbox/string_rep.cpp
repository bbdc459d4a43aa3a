// The size test of rep, then the interpreter's own function.
#include "server/plugins/sandbox/string_rep.hpp"

#include <cstdint>

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/sandbox/table_replacements.hpp"

namespace orvane::server::plugins {

namespace {

int sandbox_string_rep_body(lua_State* L) {
  const int n = lua_gettop(L);
  if (n == 0) return call_own_function(L);
  // The interpreter's conversion of a number turns the argument itself into a string, as its own rep does.
  std::size_t length = 0;
  const bool is_text = lua_isstring(L, 1) != 0 && lua_tolstring(L, 1, &length) != nullptr;
  if (n == 1) return call_own_function(L);
  const auto count = library_integer_argument(L, 2);
  if (!count || !is_text) return call_own_function(L);
  if (length == 0 || *count <= 0) {
    lua_settop(L, 1);
    lua_pushinteger(L, 0);
    return call_own_function(L);
  }
  const auto times = static_cast<std::uint64_t>(*count);
  if (length > kRepResultCap / times) raise_memory_error(L, "resulting string too large");
  return call_own_function(L);
}

}  // namespace

int sandbox_string_rep(lua_State* L) { return host_function<sandbox_string_rep_body>(L); }

}  // namespace orvane::server::plugins
