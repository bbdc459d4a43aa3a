// The nesting guard through which host code runs plug-in code again (gsub replacements, print's
// conversions, the context's readers): at most 20 at once; the depth comes back on every exit,
// a Lua error's unwinding included.
#pragma once

#include <lua.hpp>

#include <memory>
#include <utility>

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_state.hpp"

namespace orvane::server::plugins {

inline constexpr std::uint64_t kMaxCallbackDepth = 20;
inline constexpr const char* kCallbacksTooDeep = "plugin callbacks nested too deeply";

class CallbackDepth {
 public:
  // Enters one level; `entered()` is false (and nothing is held) when 20 are active already.
  explicit CallbackDepth(std::shared_ptr<RunLimits> limits) : limits_(std::move(limits)) {
    if (limits_ == nullptr) return;
    if (limits_->callback_depth.fetch_add(1) >= kMaxCallbackDepth) {
      limits_->callback_depth.fetch_sub(1);
      limits_.reset();
      refused_ = true;
    }
  }
  ~CallbackDepth() {
    if (limits_ != nullptr) limits_->callback_depth.fetch_sub(1);
  }
  CallbackDepth(const CallbackDepth&) = delete;
  CallbackDepth& operator=(const CallbackDepth&) = delete;
  bool entered() const { return !refused_; }

 private:
  std::shared_ptr<RunLimits> limits_;
  bool refused_ = false;
};

// Runs `operation` as one guarded re-entry; refused, it raises "plugin callbacks nested too
// deeply" in the calling plug-in code.
template <class Operation>
decltype(auto) enter_plugin_callback(lua_State* L, Operation&& operation) {
  CallbackDepth depth(host_state(L).limits);
  if (!depth.entered()) raise_runtime_error(L, kCallbacksTooDeep);
  return std::forward<Operation>(operation)();
}

}  // namespace orvane::server::plugins
