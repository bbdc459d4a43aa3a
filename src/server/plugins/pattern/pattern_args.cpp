// The argument rules of the pattern functions.
#include "server/plugins/pattern/pattern_args.hpp"

#include <string>

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/pattern/find_match.hpp"

namespace orvane::server::plugins {

namespace {

// Checks an argument's type before converting it and names the type found in the error; the
// 0-based index becomes a 1-based stack position, and a position past the top counts as absent.
std::string got_type(lua_State* L, int position, const char* expected) {
  std::string detail = expected;
  detail += " expected, got ";
  detail += position > lua_gettop(L) ? "no value" : luaL_typename(L, position);
  return detail;
}

}  // namespace

std::string_view pattern_arg_string(lua_State* L, int index, const char* function) {
  const int position = index + 1;
  const int type = position > lua_gettop(L) ? LUA_TNONE : lua_type(L, position);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    raise_argument_error(L, position, function, got_type(L, position, "string"));
  }
  std::size_t len = 0;
  // A number is replaced by its string in the stack slot, so the view stays valid while that slot
  // holds it.
  const char* s = lua_tolstring(L, position, &len);
  return {s, len};
}

std::optional<std::int64_t> pattern_arg_optional_integer(lua_State* L, int index, const char* function) {
  const int position = index + 1;
  // Comes before the number test, so that nil is taken as absent and not as a wrong type.
  if (position > lua_gettop(L) || lua_isnil(L, position)) return std::nullopt;
  if (lua_isnumber(L, position) == 0) raise_argument_error(L, position, function, got_type(L, position, "number"));
  return integer_argument(lua_tonumber(L, position));
}

}  // namespace orvane::server::plugins
