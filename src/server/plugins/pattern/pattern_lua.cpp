// pattern_find_or_match, pattern_gsub and the gmatch steps over the engine.
#include "server/plugins/pattern/pattern_lua.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "platform/invariant.hpp"
#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/pattern/find_match.hpp"
#include "server/plugins/pattern/gmatch.hpp"
#include "server/plugins/pattern/gsub.hpp"
#include "server/plugins/pattern/pattern_args.hpp"
#include "server/plugins/sandbox/callback_guard.hpp"

namespace orvane::server::plugins {

namespace {

// Carries pattern calls between the Lua stack and the engine: arguments are checked and read, the
// engine runs under the interpreter's limits, and its error is raised or its values are pushed.
// Subjects and patterns are views of strings on the Lua stack, so the argument slots must stay as
// they are until the last capture is pushed. For gsub, LuaGsubCallbacks lets the engine go back
// into Lua for replacements and charges the growing result. The gmatch natives keep no state: the
// position comes in and goes out with each step.
RunLimits& pattern_limits(lua_State* L) {
  HostState& host = host_state(L);
  platform::invariant(host.limits != nullptr, "a sandbox interpreter without run limits");
  return *host.limits;
}

// value holds offsets, so subject must be the view the match ran on. A position capture at offset
// 0 is pushed as 1.
void push_capture(lua_State* L, std::string_view subject, const CaptureValue& value) {
  if (value.kind == CaptureValue::Kind::position) {
    lua_pushinteger(L, static_cast<lua_Integer>(value.position()));
  } else {
    lua_pushlstring(L, subject.data() + value.start, value.length);
  }
}

int pattern_find_or_match(lua_State* L, SearchMode mode) {
  const char* name = mode == SearchMode::find ? "find" : "match";
  const std::string_view subject = pattern_arg_string(L, 0, name);
  const std::string_view pattern = pattern_arg_string(L, 1, name);
  const std::int64_t init = pattern_arg_optional_integer(L, 2, name).value_or(1);
  // Only find reads the fourth argument; lua_toboolean gives 0 when it is absent.
  const bool plain = mode == SearchMode::find && lua_toboolean(L, 4) != 0;
  auto result = search_pattern(subject, pattern, init, plain, mode, pattern_limits(L));
  if (!result.ok()) raise_lua_error(L, result.error());
  const SearchResult& found = result.value();
  if (!found.found) {
    reserve_results(L, 1);
    lua_pushnil(L);
    return 1;
  }
  const int extra = mode == SearchMode::find ? 2 : 0;
  const int count = extra + static_cast<int>(found.values.size());
  reserve_results(L, count);
  if (mode == SearchMode::find) {
    // The 0-based range [2, 5) becomes 3 and 5: the start moves up by one, and the exclusive end
    // already equals the 1-based last byte. An empty match at offset 2 gives 3 and 2.
    lua_pushinteger(L, static_cast<lua_Integer>(found.begin + 1));
    lua_pushinteger(L, static_cast<lua_Integer>(found.end));
  }
  for (const CaptureValue& value : found.values) push_capture(L, subject, value);
  return count;
}

int sandbox_string_find_body(lua_State* L) { return pattern_find_or_match(L, SearchMode::find); }
int sandbox_string_match_body(lua_State* L) { return pattern_find_or_match(L, SearchMode::match); }

// The interpreter's side of gsub: replacement tables and functions under the nesting guard,
// and the growing result counted against the interpreter's memory limit while it lives.
class LuaGsubCallbacks final : public GsubCallbacks {
 public:
  // replacement must be an absolute stack index, because value_for_match pushes values before it
  // reads that slot again.
  LuaGsubCallbacks(lua_State* L, int replacement) : L_(L), replacement_(replacement), host_(host_state(L)) {}
  ~LuaGsubCallbacks() override { release(); }
  LuaGsubCallbacks(const LuaGsubCallbacks&) = delete;
  LuaGsubCallbacks& operator=(const LuaGsubCallbacks&) = delete;

  // Both branches leave one value on top of the stack, which is read and then popped, so the stack
  // keeps its height from match to match.
  GsubValue value_for_match(const GsubMatch& match) override {
    if (lua_type(L_, replacement_) == LUA_TTABLE) {
      auto key = match.first();
      if (!key.ok()) return key.error();
      if (lua_checkstack(L_, 2) == 0) return LuaError::runtime("stack overflow");
      push_capture(L_, match.subject(), key.value());
      // The lookup may run an __index metamethod, so it goes under the guard just as a call does.
      // The key is replaced by the value found.
      enter_plugin_callback(L_, [&] { lua_gettable(L_, replacement_); });
    } else {
      auto values = match.all();
      if (!values.ok()) return values.error();
      const int n = static_cast<int>(values.value().size());
      // Room for the function, its n arguments and one spare slot, reserved before the first push.
      if (lua_checkstack(L_, n + 2) == 0) return LuaError::runtime("stack overflow");
      lua_pushvalue(L_, replacement_);
      for (const CaptureValue& value : values.value()) push_capture(L_, match.subject(), value);
      enter_plugin_callback(L_, [&] { lua_call(L_, n, 1); });
    }
    // nil and false leave GsubKeep in place, a string or number replaces it, and true or a table
    // becomes an error.
    GsubValue out = GsubKeep{};
    const int type = lua_type(L_, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      std::size_t len = 0;
      const char* s = lua_tolstring(L_, -1, &len);
      // Copied before the pop, after which the collector may free the Lua string.
      out = std::string(s, len);
    } else if (type != LUA_TNIL && !(type == LUA_TBOOLEAN && lua_toboolean(L_, -1) == 0)) {
      out = LuaError::runtime(std::string("invalid replacement value (a ") + lua_typename(L_, type) + ")");
    }
    lua_pop(L_, 1);
    return out;
  }

  std::optional<LuaError> result_grows(std::size_t from_bytes, std::size_t to_bytes) override {
    // Only growth is charged: 100 to 150 adds 50, and a shrink adds nothing. A refused charge is
    // left out of charged_, so release gives back just what was accepted.
    const std::size_t more = to_bytes > from_bytes ? to_bytes - from_bytes : 0;
    if (!host_.charge_bytes(more)) return LuaError::memory("not enough memory");
    charged_ += more;
    return std::nullopt;
  }

  void release() {
    host_.release_bytes(charged_);
    // Makes a second call release zero bytes, as when the destructor runs after an explicit
    // release.
    charged_ = 0;
  }

 private:
  lua_State* L_;
  int replacement_;
  HostState& host_;
  std::size_t charged_ = 0;
};

int sandbox_string_gsub_body(lua_State* L) {
  GsubRequest request;
  request.subject = pattern_arg_string(L, 0, "gsub");
  request.pattern = pattern_arg_string(L, 1, "gsub");
  const int type = lua_gettop(L) >= 3 ? lua_type(L, 3) : LUA_TNONE;
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, 3, &len);
    // A number is used in its string form. For a table or function this field is not set; the
    // callbacks read the replacement from position 3.
    request.replacement_text = std::string_view(s, len);
  } else if (type != LUA_TTABLE && type != LUA_TFUNCTION) {
    raise_argument_error(L, 3, "gsub", "string/function/table expected");
  }
  request.max_substitutions = pattern_arg_optional_integer(L, 3, "gsub");
  std::string text;
  std::int64_t substitutions = 0;
  {
    LuaGsubCallbacks callbacks(L, 3);
    auto result = substitute_pattern(request, pattern_limits(L), callbacks);
    if (!result.ok()) {
      // The error is copied and the charge given back before the raise, which must not return: the
      // code after this block needs result to hold a value.
      const LuaError error = result.error();
      callbacks.release();
      raise_lua_error(L, error);
    }
    // Moved out so that the text outlives both result and the callbacks.
    text = std::move(result.value().text);
    substitutions = result.value().substitutions;
  }
  // The charge ended with the callbacks; the interpreter counts its own copy now.
  if (lua_checkstack(L, 2) == 0) raise_plain_error(L, "stack overflow (too many results)");
  // Pushed with its length, so zero bytes in the text are kept.
  lua_pushlstring(L, text.data(), text.size());
  lua_pushinteger(L, static_cast<lua_Integer>(substitutions));
  return 2;
}

int sandbox_gmatch_check_body(lua_State* L) {
  pattern_arg_string(L, 0, "gmatch");
  pattern_arg_string(L, 1, "gmatch");
  if (lua_checkstack(L, 2) == 0) raise_plain_error(L, "stack overflow (too many results)");
  // The checks above turned numbers into strings in their slots, so gmatch(12, 1) hands the
  // prelude "12" and "1". A bad argument fails in the gmatch call itself, before any step.
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  return 2;
}

std::string_view gmatch_step_text(lua_State* L, int position) {
  const int type = position > lua_gettop(L) ? LUA_TNONE : lua_type(L, position);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) raise_argument_error(L, position, "gmatch", "expected string or number");
  std::size_t len = 0;
  const char* s = lua_tolstring(L, position, &len);
  return {s, len};
}

std::uint64_t gmatch_step_position(lua_State* L) {
  if (lua_gettop(L) < 3 || lua_isnumber(L, 3) == 0) {
    raise_argument_error(L, 3, "gmatch", "expected number or string coercible to number");
  }
  const double value = std::trunc(lua_tonumber(L, 3));
  // The range is tested in negated form so that NaN, which fails every comparison, is refused too.
  // The upper bound is 2^64, the first value that does not fit the result. An input of -0.5
  // truncates to -0.0 and passes as 0.
  if (!(value >= 0.0 && value < 18446744073709551616.0)) raise_argument_error(L, 3, "gmatch", "out of range");
  return static_cast<std::uint64_t>(value);
}

int sandbox_gmatch_step_body(lua_State* L) {
  const std::string_view subject = gmatch_step_text(L, 1);
  const std::string_view pattern = gmatch_step_text(L, 2);
  const std::uint64_t position = gmatch_step_position(L);
  auto result = gmatch_next(subject, pattern, position, pattern_limits(L));
  if (!result.ok()) raise_lua_error(L, result.error());
  // With no results, the prelude's advance sees a nil next_position and returns nothing, which
  // ends the loop.
  if (!result.value()) return 0;
  const GmatchStep& step = *result.value();
  const int count = 1 + static_cast<int>(step.values.size());
  reserve_results(L, count);
  // Pushed first because advance stores the first result as the new position and returns only the
  // rest to the loop.
  lua_pushnumber(L, static_cast<lua_Number>(step.next_position));
  for (const CaptureValue& value : step.values) push_capture(L, subject, value);
  return count;
}

}  // namespace

// The body is a template argument, so each wrapper is a plain C function that lua_pushcfunction
// can take without an upvalue.
int sandbox_string_find(lua_State* L) { return host_function<sandbox_string_find_body>(L); }
int sandbox_string_match(lua_State* L) { return host_function<sandbox_string_match_body>(L); }
int sandbox_string_gsub(lua_State* L) { return host_function<sandbox_string_gsub_body>(L); }
int sandbox_gmatch_check(lua_State* L) { return host_function<sandbox_gmatch_check_body>(L); }
int sandbox_gmatch_step(lua_State* L) { return host_function<sandbox_gmatch_step_body>(L); }

}  // namespace orvane::server::plugins
