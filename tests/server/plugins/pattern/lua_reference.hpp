// One string-library call run by the pattern engine or by the interpreter's own function, with
// the outcome written as one comparable text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct lua_State;

namespace orvane::server::plugins {

struct RunLimits;

struct PatternCall {
  enum class Function : std::uint8_t { find, match, gmatch, gsub };
  Function function = Function::find;
  std::string subject;
  std::string pattern;
  std::int64_t init = 1;                   // find and match
  bool plain = false;                      // find
  std::string replacement;                 // gsub (a replacement string)
  std::optional<std::int64_t> max;         // gsub
};

// The text of an outcome: values joined by ", " (strings quoted with escapes, numbers as
// integers, "nil"), gmatch's iterations each in brackets, or "error: " and the message.
std::string engine_outcome(const PatternCall& call, RunLimits& limits);

// A state with the string library only, no sandbox.
class LuaReference {
 public:
  LuaReference();
  ~LuaReference();
  LuaReference(const LuaReference&) = delete;
  LuaReference& operator=(const LuaReference&) = delete;
  std::string outcome(const PatternCall& call);

 private:
  lua_State* state_;
};

// True when the outcome is a limit error of the run, which the interpreter has no equal of.
bool is_limit_outcome(const std::string& outcome);

std::string quoted_bytes(std::string_view bytes);

}  // namespace orvane::server::plugins
