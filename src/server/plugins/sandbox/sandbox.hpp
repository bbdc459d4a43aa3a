// One plug-in's interpreter: its environment, its RunLimits and its crashed flag; created once
// per plug-in file and used for the load and every run, one limited call at a time.
#pragma once

#include <lua.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/result.hpp"
#include "server/plugins/lua/lua_ref.hpp"
#include "server/plugins/lua/lua_state.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace orvane::server::plugins {

namespace bridge {
class PluginRun;
}

struct Loaded {
  std::string code;
  LuaRef run;
};
struct NotAPlugin {
  std::string message;
};
struct Failed {
  std::string text;
};
using LoadOutcome = std::variant<Loaded, NotAPlugin, Failed>;

// Pushes run's one argument; called inside the limited frame, after the reset.
using PushRunArgument = std::function<void(lua_State*)>;

class Sandbox {
 public:
  // The interpreter with its whitelisted environment and 32 MiB limit, or
  // "cannot create the plugin VM: " and the interpreter's error.
  static platform::Result<std::unique_ptr<Sandbox>> create();

  LoadOutcome load_plugin(std::string_view text, std::string_view path);
  // Nothing on success, or the failure text.
  std::optional<std::string> run(const LuaRef& run_ref, const PushRunArgument& push_argument);
  // The runner's form: run(ctx) with a new LuaFileContext over `run`.
  std::optional<std::string> run(const LuaRef& run_ref, std::shared_ptr<bridge::PluginRun> run);

  lua_State* state() const { return lua->get(); }

  std::shared_ptr<LuaState> lua;
  LuaRef env;
  std::shared_ptr<RunLimits> limits;
  // Set when a host failure escaped a load or run; every later one is refused.
  bool crashed = false;

 private:
  Sandbox() = default;
  // The common frame of a load and a run: the crashed test, the reset, the hook, the host-failure
  // boundary, the final limit test and the outcome's precedence. `steps` runs inside one
  // protected call with `context` as its light userdata.
  LoadOutcome limited_call(lua_CFunction steps, void* context, LoadOutcome& own_result);

  std::recursive_mutex mutex_;
};

// The value under `name` in the table at `table`, pushed; nil raises
// "sandbox: missing library value '<name>'". The function form also requires a function.
void sandbox_library_value(lua_State* L, int table, const char* name);
void sandbox_library_function(lua_State* L, int table, const char* name);

}  // namespace orvane::server::plugins
