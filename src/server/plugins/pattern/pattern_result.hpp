// A pattern call's value or the Lua error it raises; the engine's errors are values, which the
// sandbox raises in the calling plug-in code.
#pragma once

#include <utility>
#include <variant>

#include "server/plugins/sandbox/lua_error.hpp"

namespace orvane::server::plugins {

template <class T>
class [[nodiscard]] PatternResult {
 public:
  PatternResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  PatternResult(LuaError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const LuaError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, LuaError> state_;
};

}  // namespace orvane::server::plugins
