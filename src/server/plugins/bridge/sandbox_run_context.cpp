// The runner's form of Sandbox::run: the run's argument is a new file context over the run.
#include "server/plugins/bridge/lua_file_context.hpp"
#include "server/plugins/sandbox/sandbox.hpp"

namespace orvane::server::plugins {

std::optional<std::string> Sandbox::run(const LuaRef& run_ref, std::shared_ptr<bridge::PluginRun> run) {
  return this->run(run_ref, PushRunArgument([run = std::move(run)](lua_State* L) {
    bridge::register_lua_file_context(L, run);
  }));
}

}  // namespace orvane::server::plugins
