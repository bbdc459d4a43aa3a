// Sandbox creation: the whitelisted environment, the shims, the replacement functions, the
// string metatable and the memory limit.
#include "server/plugins/sandbox/sandbox.hpp"

#include <array>
#include <cstring>
#include <exception>

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/lua/host_state.hpp"
#include "server/plugins/pattern/install.hpp"
#include "server/plugins/sandbox/sandbox_pcall.hpp"
#include "server/plugins/sandbox/sandbox_print.hpp"
#include "server/plugins/sandbox/shims.hpp"
#include "server/plugins/sandbox/string_rep.hpp"
#include "server/plugins/sandbox/table_replacements.hpp"

namespace orvane::server::plugins {

namespace {

// The four lists name what is copied unchanged from Lua's libraries. A library function left out,
// such as loadstring or math.random, is not in the environment unless create_sandbox_body adds it
// separately. Each listed name must exist in the linked Lua, or creation fails with a missing
// library value.
constexpr std::array kSandboxBaseNames = {"_VERSION", "assert", "error",    "getmetatable", "ipairs", "next",
                                          "pairs",    "pcall",  "rawequal", "rawget",       "rawset", "select",
                                          "setmetatable", "tonumber", "tostring", "type", "unpack"};
constexpr std::array kSandboxStringNames = {"byte", "char", "format", "len", "lower", "reverse", "sub", "upper"};
constexpr std::array kSandboxTableNames = {"concat", "foreach", "foreachi", "getn", "maxn"};
constexpr std::array kSandboxMathNames = {"abs",  "acos",  "asin", "atan", "atan2", "ceil", "cos",   "cosh",
                                          "deg",  "exp",   "floor", "fmod", "frexp", "huge", "ldexp", "log",
                                          "log10", "max",  "min",  "mod",  "modf",  "pi",   "pow",   "rad",
                                          "sin",  "sinh",  "sqrt", "tan",  "tanh"};

// Carries the environment's registry reference from the protected body back to Sandbox::create. It
// stays LUA_NOREF until the body's last step.
struct SandboxCreation {
  int env_ref = LUA_NOREF;
};

void open_sandbox_library(lua_State* L, lua_CFunction opener, const char* name) {
  lua_pushcfunction(L, opener);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

// `from` and `to` must be absolute or pseudo indices: each value is pushed before it is stored,
// which would shift a negative index.
template <std::size_t N>
void copy_library_values(lua_State* L, int from, int to, const std::array<const char*, N>& names) {
  for (const char* name : names) {
    sandbox_library_value(L, from, name);
    lua_setfield(L, to, name);
  }
}

// A shim compiled with an empty environment, called once with the `args` values below it.
void call_shim(lua_State* L, const char* text, const char* chunk_name, int args) {
  if (luaL_loadbuffer(L, text, std::strlen(text), chunk_name) != 0) lua_error(L);
  // With an empty table as its environment, the shim finds no globals and can use only the values
  // passed to it.
  lua_newtable(L);
  lua_setfenv(L, -2);
  // The chunk was loaded above its arguments, but lua_call wants the function below them. With one
  // argument the stack goes from `sort, chunk` to `chunk, sort`.
  lua_insert(L, -(args + 1));
  lua_call(L, args, 1);
}

// Builds the environment inside one protected call, so an error at any step ends up as a status in
// Sandbox::create. The order matters: the full libraries are opened into the real globals, the
// permitted parts are copied or wrapped into new tables, and only then are the globals emptied.
// The environment's reference is stored last.
int create_sandbox_body(lua_State* L) {
  auto* creation = static_cast<SandboxCreation*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  open_sandbox_library(L, luaopen_base, "");
  open_sandbox_library(L, luaopen_table, LUA_TABLIBNAME);
  open_sandbox_library(L, luaopen_string, LUA_STRLIBNAME);
  open_sandbox_library(L, luaopen_math, LUA_MATHLIBNAME);
  // Before the base names are copied, so that the xpcall shim takes it too.
  lua_pushcfunction(L, sandbox_pcall);
  lua_setfield(L, LUA_GLOBALSINDEX, "pcall");

  lua_newtable(L);
  // An absolute index, which stays valid while the later steps leave their values on the stack
  // above it.
  const int env = lua_gettop(L);
  copy_library_values(L, LUA_GLOBALSINDEX, env, kSandboxBaseNames);

  sandbox_library_value(L, LUA_GLOBALSINDEX, "string");
  const int string_lib = lua_gettop(L);
  lua_newtable(L);
  const int string_table = lua_gettop(L);
  copy_library_values(L, string_lib, string_table, kSandboxStringNames);
  install_pattern_functions(L, string_table);
  sandbox_library_function(L, string_lib, "rep");
  // The library's own rep becomes the closure's upvalue, so the replacement can still reach it
  // after the globals are cleared. The insert and remove functions below are wrapped in the same
  // way.
  lua_pushcclosure(L, sandbox_string_rep, 1);
  lua_setfield(L, string_table, "rep");
  // Stores a copy of the reference, because lua_setfield pops its value and string_table is needed
  // again for the string metatable.
  lua_pushvalue(L, string_table);
  lua_setfield(L, env, "string");

  sandbox_library_value(L, LUA_GLOBALSINDEX, "table");
  const int table_lib = lua_gettop(L);
  lua_newtable(L);
  const int table_table = lua_gettop(L);
  copy_library_values(L, table_lib, table_table, kSandboxTableNames);
  sandbox_library_function(L, table_lib, "insert");
  lua_pushcclosure(L, sandbox_table_insert, 1);
  lua_setfield(L, table_table, "insert");
  sandbox_library_function(L, table_lib, "remove");
  lua_pushcclosure(L, sandbox_table_remove, 1);
  lua_setfield(L, table_table, "remove");
  sandbox_library_function(L, table_lib, "sort");
  // The shim receives the library's sort as its one argument, and the value it returns is what
  // plug-ins see as table.sort.
  call_shim(L, kSortShim, kSortShimName, 1);
  lua_setfield(L, table_table, "sort");
  lua_pushvalue(L, table_table);
  lua_setfield(L, env, "table");

  sandbox_library_value(L, LUA_GLOBALSINDEX, "math");
  const int math_lib = lua_gettop(L);
  lua_newtable(L);
  copy_library_values(L, math_lib, lua_gettop(L), kSandboxMathNames);
  lua_setfield(L, env, "math");

  lua_pushcfunction(L, sandbox_print);
  lua_setfield(L, env, "print");

  // The shim gets its arguments in push order: pcall, select, unpack. This pcall is already
  // sandbox_pcall, which replaced the library's version in the globals above.
  sandbox_library_function(L, LUA_GLOBALSINDEX, "pcall");
  sandbox_library_function(L, LUA_GLOBALSINDEX, "select");
  sandbox_library_function(L, LUA_GLOBALSINDEX, "unpack");
  call_shim(L, kXpcallShim, kXpcallShimName, 3);
  lua_setfield(L, env, "xpcall");

  // _G leads back to the environment itself, so a plug-in that goes through it sees the same
  // limited set of names.
  lua_pushvalue(L, env);
  lua_setfield(L, env, "_G");

  // Method calls on strings, such as s:upper(), look in the metatable shared by all strings and
  // not in the environment. Its __index refers to the full string library until it is pointed at
  // string_table here; otherwise s:dump() would find a function that the environment leaves out.
  sandbox_library_function(L, LUA_GLOBALSINDEX, "getmetatable");
  lua_pushliteral(L, "");
  lua_call(L, 1, 1);
  if (lua_type(L, -1) != LUA_TTABLE) raise_plain_error(L, "sandbox: the string metatable is missing");
  lua_pushvalue(L, string_table);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);

  // Keys first, then the clearing: assigning nil while lua_next walks is allowed, but new keys are not.
  lua_newtable(L);
  const int keys = lua_gettop(L);
  int key_count = 0;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    lua_pop(L, 1);
    // lua_rawseti pops the value it stores, and lua_next needs the key on top to go on, so a copy
    // is stored.
    lua_pushvalue(L, -1);
    lua_rawseti(L, keys, ++key_count);
  }
  // Must follow the last lookup through LUA_GLOBALSINDEX. Functions already copied or held as
  // upvalues stay alive; only their names in the real globals go.
  for (int i = 1; i <= key_count; ++i) {
    lua_rawgeti(L, keys, i);
    lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }

  lua_pushvalue(L, env);
  // The registry entry keeps the environment alive once this function returns and its stack is
  // gone.
  creation->env_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

}  // namespace

void sandbox_library_value(lua_State* L, int table, const char* name) {
  lua_getfield(L, table, name);
  if (lua_isnil(L, -1)) {
    // Removes the nil before raising; on success the value stays on the stack for the caller to
    // use or pop.
    lua_pop(L, 1);
    raise_runtime_error(L, std::string("sandbox: missing library value '") + name + "'");
  }
}

// Needed where the value will be wrapped or handed to a shim: a value of another type is reported
// here, during creation, and not at a plug-in's first call.
void sandbox_library_function(lua_State* L, int table, const char* name) {
  sandbox_library_value(L, table, name);
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    raise_plain_error(L, std::string("error converting Lua ") + luaL_typename(L, -1) + " to function");
  }
}

// Creates the interpreter, attaches its limits and runs create_sandbox_body. Each failure returns
// early with the same prefix, and the unique pointer then releases the half-built sandbox.
platform::Result<std::unique_ptr<Sandbox>> Sandbox::create() {
  const std::string failure_prefix = "cannot create the plugin VM: ";
  std::unique_ptr<Sandbox> sandbox(new Sandbox());
  try {
    sandbox->lua = std::make_shared<LuaState>();
  } catch (const std::exception& e) {
    return platform::Failure{failure_prefix + e.what()};
  }
  lua_State* L = sandbox->state();
  HostState& host = sandbox->lua->host();
  sandbox->limits = std::make_shared<RunLimits>();
  // The host state and the sandbox share one record, so the hook and the callback guard, which
  // find it through the interpreter, see what the sandbox resets.
  host.limits = sandbox->limits;

  SandboxCreation creation;
  const int status = lua_cpcall(L, host_function<create_sandbox_body>, &creation);
  // Tested before the status, so that a failure in host code is reported with its own text and not
  // as a Lua error.
  if (host.host_failed) return platform::Failure{failure_prefix + host.host_failure};
  if (status != 0) {
    // Copied into a std::string, as Lua's own text goes away with the interpreter when this
    // function returns.
    std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
    return platform::Failure{failure_prefix + text};
  }
  sandbox->env = LuaRef::adopt(sandbox->lua, creation.env_ref);
  // Set only after the environment is complete, so this limit cannot make creation fail. Memory
  // the libraries already use still counts towards it.
  host.limit = kSandboxMemoryLimit;
  host.allocated_since_collect = 0;
  return sandbox;
}

}  // namespace orvane::server::plugins
