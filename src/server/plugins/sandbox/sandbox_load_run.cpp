// The limited call that a load and a run share, and their own steps.
#include <cmath>
#include <exception>
#include <string>

#include "platform/utf8.hpp"
#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/sandbox/describe_sandbox_error.hpp"
#include "server/plugins/sandbox/limits_hook.hpp"
#include "server/plugins/sandbox/sandbox.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::plugins {

namespace {

// Loads a plugin's text into a sandboxed Lua state and later runs the function it supplied. Both
// entry points put a request on their own stack and pass it, with a C step function, to one
// limited call, which takes the lock, resets the limits, runs the step under lua_cpcall and tidies
// the state. The step writes its outcome into the request, and the limited call returns that
// unless a crash or an abort reason overrides it. A crash is final: the flag it sets refuses later
// calls.
constexpr const char* kUnusableAfterCrash = "plugin VM is unusable after a crash";
constexpr const char* kCrashedPrefix = "plugin crashed its Lua VM: ";
constexpr const char* kCodeFieldMessage = "plugin must have a 'code' field (string)";
constexpr const char* kRunFieldMessage = "plugin must have a 'run' function";

// Lua's own form of a string chunk name in compile messages: [string "first line"], cut as its
// lexer cuts it (80 bytes of room).
std::string chunk_id(const std::string& name) {
  // sizeof counts the closing zero, so the room is 80 - 17 = 63 bytes: a 63-byte name stays whole,
  // a 64-byte one is cut to 63 and gets the dots. A name with a line break gets them too, however
  // short.
  constexpr std::size_t kIdRoom = 80 - sizeof(" [string \"...\"] ");
  const std::string_view source(name.c_str());
  std::size_t len = source.find_first_of("\n\r");
  if (len == std::string_view::npos) len = source.size();
  std::string out = "[string \"";
  if (len > kIdRoom) len = kIdRoom;
  if (len < source.size()) {
    out.append(source.substr(0, len));
    out += "...";
  } else {
    out.append(source);
  }
  return out + "\"]";
}

// "integer" for a number that is whole within 2^-52 and inside the signed 64-bit range.
const char* contract_type_name(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNUMBER: {
      const double value = lua_tonumber(L, index);
      // 3.0 gives "integer" and 3.5 "number". NaN fails both comparisons, so it is a "number" as
      // well.
      const bool whole = value >= -9223372036854775808.0 && value < 9223372036854775808.0 &&
                         std::fabs(value - std::trunc(value)) < 0x1p-52;
      return whole ? "integer" : "number";
    }
    case LUA_TLIGHTUSERDATA:
      return "lightuserdata";
    default:
      return luaL_typename(L, index);
  }
}

// An ordinary read of one field of argument 1 (metamethods take part); a number is turned into
// its text here, inside the protection.
int read_contract_field_body(lua_State* L) {
  lua_settop(L, 2);
  lua_gettable(L, 1);
  // Only the stack copy is converted, so the plugin's table keeps its number. A `code` of 42
  // therefore passes the caller's string test as "42".
  if (lua_type(L, -1) == LUA_TNUMBER) lua_tolstring(L, -1, nullptr);
  return 1;
}

// Reads `name` of the table at `table`: true with the value pushed, or false with nothing.
bool read_contract_field(lua_State* L, int table, const char* name) {
  // `table` must be an absolute index, because the pushes here would shift a negative one.
  lua_pushcfunction(L, host_function<read_contract_field_body>);
  lua_pushvalue(L, table);
  lua_pushstring(L, name);
  const int status = lua_pcall(L, 2, 1, 0);
  // lua_pcall catches a host failure like any Lua error, so the flag is tested after each
  // protected call and the failure raised again; otherwise it would pass for a plugin error.
  if (host_state(L).host_failed) raise_host_failure(L);
  if (status != 0) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

struct LoadRequest {
  std::string_view text;
  std::string chunk_name;
  Sandbox* sandbox;
  LoadOutcome result;
};

int load_plugin_body(lua_State* L) {
  auto* request = static_cast<LoadRequest*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  const std::string_view text = request->text;
  // Lua's loader takes a chunk that starts with byte 27 as precompiled, so this test must come
  // before any load of the raw text.
  if (!text.empty() && static_cast<unsigned char>(text[0]) == 27) {
    request->result = Failed{"syntax error: " + chunk_id(request->chunk_name) + ": precompiled chunks are not loaded"};
    return 0;
  }
  lua_pushcfunction(L, add_traceback_handler);
  const int handler = lua_gettop(L);
  // A bare table such as `{ code = "x" }` compiles only with `return` in front; a text with its
  // own statements fails here and is compiled as it stands. The prefix adds no line break, so line
  // numbers hold. Empty text compiles as a plain `return` and ends as "got nil".
  const std::string as_expression = "return " + std::string(text);
  int status = luaL_loadbuffer(L, as_expression.data(), as_expression.size(), request->chunk_name.c_str());
  if (status != 0) {
    lua_pop(L, 1);
    status = luaL_loadbuffer(L, text.data(), text.size(), request->chunk_name.c_str());
  }
  if (status != 0) {
    request->result = Failed{describe_sandbox_error(L, status)};
    return 0;
  }
  // The environment has to be set before the call, since functions the chunk creates inherit it.
  request->sandbox->env.push(L);
  lua_setfenv(L, -2);
  status = lua_pcall(L, 0, 1, handler);
  if (host_state(L).host_failed) raise_host_failure(L);
  if (status != 0) {
    request->result = Failed{describe_sandbox_error(L, status)};
    return 0;
  }
  const int value = lua_gettop(L);
  if (lua_type(L, value) != LUA_TTABLE) {
    request->result = NotAPlugin{std::string("plugin must return a table, got ") + contract_type_name(L, value)};
    return 0;
  }
  std::string code;
  if (!read_contract_field(L, value, "code") || lua_type(L, -1) != LUA_TSTRING) {
    request->result = NotAPlugin{kCodeFieldMessage};
    return 0;
  }
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  // The bytes belong to Lua, so they are copied before the pop; the explicit length keeps embedded
  // zeros.
  code.assign(s, len);
  lua_pop(L, 1);
  if (!platform::is_valid_utf8(code)) {
    request->result = NotAPlugin{kCodeFieldMessage};
    return 0;
  }
  if (!read_contract_field(L, value, "run") || lua_type(L, -1) != LUA_TFUNCTION) {
    request->result = NotAPlugin{kRunFieldMessage};
    return 0;
  }
  // luaL_ref pops the function and anchors it in the registry, so it outlives the stack clearing
  // that follows the step.
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  request->result = Loaded{std::move(code), LuaRef::adopt(request->sandbox->lua, ref)};
  return 0;
}

struct RunRequest {
  const LuaRef* run_ref;
  const PushRunArgument* push_argument;
  LoadOutcome result;
};

int run_plugin_body(lua_State* L) {
  auto* request = static_cast<RunRequest*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  lua_pushcfunction(L, add_traceback_handler);
  const int handler = lua_gettop(L);
  if (!request->run_ref->push(L)) {
    request->result = Failed{"runtime error: the plugin's run reference belongs to another interpreter"};
    return 0;
  }
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    request->result = Failed{std::string("runtime error: error converting Lua ") + luaL_typename(L, -1) + " to function"};
    return 0;
  }
  // The call below passes exactly one argument, so the callback must push one value, and an empty
  // callback is replaced by nil. An error raised here is outside the inner lua_pcall and reaches
  // the lua_cpcall of the limited call.
  if (*request->push_argument) {
    (*request->push_argument)(L);
  } else {
    lua_pushnil(L);
  }
  const int status = lua_pcall(L, 1, 0, handler);
  if (host_state(L).host_failed) raise_host_failure(L);
  if (status != 0) {
    request->result = Failed{describe_sandbox_error(L, status)};
    return 0;
  }
  request->result = Loaded{};
  return 0;
}

// A call that ended at the memory limit leaves its garbage behind, and Lua 5.1 collects only
// when it allocates: without a collection here the next load or run would fail at once. The
// limit is lifted because shrinking the string table allocates.
void collect_after_call(lua_State* L, HostState& host) {
  if (host.in_use <= host.limit / 2) return;
  LiftedMemoryLimit lifted(host);
  lua_gc(L, LUA_GCCOLLECT, 0);
  host.allocated_since_collect = 0;
}

}  // namespace

LoadOutcome Sandbox::limited_call(lua_CFunction steps, void* context, LoadOutcome& own_result) {
  // Held until return, so loads and runs of one sandbox never overlap and `crashed` is read and
  // set under it.
  std::lock_guard lock(mutex_);
  if (crashed) return Failed{kUnusableAfterCrash};
  lua_State* L = state();
  HostState& host = lua->host();
  limits->reset();
  host.has_last_error = false;
  host.last_error_text.clear();
  host.has_error_traceback = false;
  host.error_traceback.clear();
  install_limits_hook(L);

  std::optional<std::string> failure;
  try {
    const int status = lua_cpcall(L, steps, context);
    if (!host.host_failed && status != 0) {
      own_result = Failed{describe_sandbox_error(L, status)};
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // A recorded host failure replaces the exception's own text. The crash return below leaves the
  // Lua state untouched.
  if (host.host_failed) failure = host.host_failure;
  if (failure) {
    crashed = true;
    return Failed{kCrashedPrefix + *failure};
  }
  lua_sethook(L, nullptr, 0, 0);
  lua_settop(L, 0);
  collect_after_call(L, host);

  // The hook cannot fire while a long C function runs, so a step may return late with no reason
  // set; the clock is compared once more.
  if (limits->abort_reason.load() == 0 && limits->elapsed_ns() > limits->deadline_ns.load()) {
    (void)limits->abort_error(AbortReason::time_limit);
  }
  // An abort reason outranks the step's result, even if the plugin caught the error and returned
  // normally.
  if (const auto reason = static_cast<AbortReason>(limits->abort_reason.load()); reason != AbortReason::none) {
    return Failed{limits->abort_error(reason).message};
  }
  return std::move(own_result);
}

LoadOutcome Sandbox::load_plugin(std::string_view text, std::string_view path) {
  // The byte order mark must go first: behind the `return ` prefix it would be a syntax error.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The result starts as Failed, so a step that ends without writing one cannot count as a
  // success.
  LoadRequest request{text, syntax::repair_utf8(std::string(path)), this, Failed{}};
  return limited_call(host_function<load_plugin_body>, &request, request.result);
}

std::optional<std::string> Sandbox::run(const LuaRef& run_ref, const PushRunArgument& push_argument) {
  RunRequest request{&run_ref, &push_argument, Failed{}};
  LoadOutcome outcome = limited_call(host_function<run_plugin_body>, &request, request.result);
  if (auto* failed = std::get_if<Failed>(&outcome)) return std::move(failed->text);
  return std::nullopt;
}

}  // namespace orvane::server::plugins
