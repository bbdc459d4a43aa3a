// An error that host code hands back to plug-in code: the kind of Lua error to raise and its text.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::server::plugins {

enum class LuaErrorKind : std::uint8_t {
  runtime,  // raised as an ordinary Lua error (LUA_ERRRUN)
  memory,   // raised as an out-of-memory error (LUA_ERRMEM)
};

struct LuaError {
  LuaErrorKind kind = LuaErrorKind::runtime;
  std::string message;

  static LuaError runtime(std::string message) { return {LuaErrorKind::runtime, std::move(message)}; }
  static LuaError memory(std::string message) { return {LuaErrorKind::memory, std::move(message)}; }
  bool operator==(const LuaError&) const = default;
};

}  // namespace orvane::server::plugins
