// The charges of insert and remove, then the interpreter's own functions.
#include "server/plugins/sandbox/table_replacements.hpp"

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/pattern/find_match.hpp"

namespace orvane::server::plugins {

namespace {

// Charges the element moves of a table insert or remove to the instruction limit before handing
// the untouched arguments to the interpreter's own function. Lengths and positions are both
// narrowed to 32 bits here, so the charge is worked out on the same values: 4294967297 becomes 1.
std::int32_t low_32_bits(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

void charge_instructions(lua_State* L, std::int64_t units) {
  const auto& limits = host_state(L).limits;
  // Without limits nothing is charged; otherwise a refused charge raises a Lua error, so the table
  // is not yet changed.
  if (limits == nullptr) return;
  if (auto error = limits->check_hook(static_cast<std::uint64_t>(units))) raise_lua_error(L, *error);
}

std::int64_t raw_length_32(lua_State* L, int index) {
  return low_32_bits(static_cast<std::int64_t>(lua_objlen(L, index)));
}

int sandbox_table_insert_body(lua_State* L) {
  if (lua_gettop(L) == 3 && lua_type(L, 1) == LUA_TTABLE) {
    if (auto pos = library_integer_argument(L, 2)) {
      // With 10 elements and position 3, moved is 7 and the charge 8, for elements 3 to 10.
      // Position 11 gives -1, an append that costs nothing.
      const std::int64_t moved = raw_length_32(L, 1) - *pos;
      if (moved >= 0) charge_instructions(L, moved + 1);
    }
  }
  return call_own_function(L);
}

int sandbox_table_remove_body(lua_State* L) {
  const int n = lua_gettop(L);
  if (n >= 1 && lua_type(L, 1) == LUA_TTABLE) {
    const std::int64_t length = raw_length_32(L, 1);
    std::optional<std::int64_t> pos;
    // A missing or nil position means the last element, which moves nothing. With 10 elements,
    // position 3 charges 7.
    if (n == 1 || lua_isnil(L, 2)) {
      pos = length;
    } else if (auto given = library_integer_argument(L, 2)) {
      pos = *given;
    }
    if (pos && *pos > 0 && *pos <= length) charge_instructions(L, length - *pos);
  }
  return call_own_function(L);
}

}  // namespace

std::optional<std::int32_t> library_integer_argument(lua_State* L, int index) {
  if (lua_isnumber(L, index) == 0) return std::nullopt;
  return low_32_bits(integer_argument(lua_tonumber(L, index)));
}

int call_own_function(lua_State* L) {
  const int n = lua_gettop(L);
  // Stack room is secured first, because the function is pushed on top and then moved below its
  // arguments.
  reserve_results(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

int sandbox_table_insert(lua_State* L) { return host_function<sandbox_table_insert_body>(L); }
int sandbox_table_remove(lua_State* L) { return host_function<sandbox_table_remove_body>(L); }

}  // namespace orvane::server::plugins
