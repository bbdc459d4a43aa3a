// The outcome texts of the engine's calls and of the interpreter's own string functions.
#include "server/plugins/pattern/lua_reference.hpp"

#include <lua.hpp>

#include <string_view>
#include <vector>

#include "server/plugins/pattern/find_match.hpp"
#include "server/plugins/pattern/gmatch.hpp"
#include "server/plugins/pattern/gsub.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace orvane::server::plugins {

// Different byte strings never give the same text, so comparing outcomes compares the bytes:
// quotes and backslashes are escaped, and other bytes outside 32 to 126 become \x with exactly two
// digits, 0xe9 as \xe9. The loop variable is unsigned so that high bytes index kHex within 0 to
// 15.
std::string quoted_bytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "\"";
}

namespace {

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    // An empty out stands for "no part yet", which holds because no part is an empty text: even an
    // empty string arrives as two quotes.
    if (!out.empty()) out += ", ";
    out += p;
  }
  return out;
}

std::vector<std::string> capture_texts(std::string_view subject, const std::vector<CaptureValue>& values) {
  std::vector<std::string> out;
  for (const CaptureValue& v : values) {
    out.push_back(v.kind == CaptureValue::Kind::position ? std::to_string(v.position())
                                                         : quoted_bytes(subject.substr(v.start, v.length)));
  }
  return out;
}

// The separate lead for memory errors keeps them from matching the interpreter's side, where
// lua_error_text writes "error: " for whatever failed.
std::string error_text(const LuaError& error) {
  return std::string(error.kind == LuaErrorKind::memory ? "memory error: " : "error: ") + error.message;
}

}  // namespace

std::string engine_outcome(const PatternCall& call, RunLimits& limits) {
  using F = PatternCall::Function;
  const std::string_view subject = call.subject;
  switch (call.function) {
    case F::find:
    case F::match: {
      const SearchMode mode = call.function == F::find ? SearchMode::find : SearchMode::match;
      auto result = search_pattern(subject, call.pattern, call.init, call.plain, mode, limits);
      if (!result.ok()) return error_text(result.error());
      const SearchResult& r = result.value();
      if (!r.found) return "nil";
      std::vector<std::string> parts;
      if (mode == SearchMode::find) {
        // Turns a zero-based range with an open end into Lua's one-based closed one: begin 1 and
        // end 2 become 2, 2, and an empty match at 1 becomes 2, 1.
        parts.push_back(std::to_string(r.begin + 1));
        parts.push_back(std::to_string(r.end));
      }
      for (auto& t : capture_texts(subject, r.values)) parts.push_back(std::move(t));
      return joined(parts);
    }
    case F::gmatch: {
      std::string out;
      std::uint64_t position = 0;
      // Positions only grow, so the loop ends; the bound is a guard against a fault of the engine.
      for (std::size_t round = 0; round <= call.subject.size() + 1; round++) {
        // A subject of n bytes has n + 1 places to match, and one more round reports the end. An
        // empty pattern on "ab" can match three times, and the fourth round is the last the bound
        // lets through.
        auto step = gmatch_next(subject, call.pattern, position, limits);
        // Groups found before the error stay in the text, as they do on the interpreter's side.
        if (!step.ok()) return out + (out.empty() ? "" : " ") + error_text(step.error());
        if (!step.value()) return out.empty() ? "none" : out;
        if (!out.empty()) out += " ";
        out += "[" + joined(capture_texts(subject, step.value()->values)) + "]";
        position = step.value()->next_position;
      }
      return out + " (does not end)";
    }
    case F::gsub: {
      GsubCallbacks callbacks;
      GsubRequest request{subject, call.pattern, std::string_view(call.replacement), call.max};
      auto result = substitute_pattern(request, limits, callbacks);
      if (!result.ok()) return error_text(result.error());
      return quoted_bytes(result.value().text) + ", " + std::to_string(result.value().substitutions);
    }
  }
  return "?";
}

// Looks anywhere in the text, since a gmatch outcome may have groups in front of its error.
bool is_limit_outcome(const std::string& outcome) { return outcome.find("plugin exceeded the") != std::string::npos; }

LuaReference::LuaReference() : state_(luaL_newstate()) {
  // Opening the library sets the global table "string", from which push_string_function fetches
  // its functions.
  lua_pushcfunction(state_, luaopen_string);
  lua_pushstring(state_, "string");
  lua_call(state_, 1, 0);
  lua_settop(state_, 0);
}

LuaReference::~LuaReference() { lua_close(state_); }

namespace {

std::string lua_value_text(lua_State* L, int index) {
  // The type is tested first because lua_tolstring changes a number on the stack into a string.
  // For strings the length comes from Lua, so zero bytes inside don't end the text.
  switch (lua_type(L, index)) {
    case LUA_TNIL: return "nil";
    case LUA_TNUMBER: return std::to_string(static_cast<long long>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      std::size_t len = 0;
      const char* s = lua_tolstring(L, index, &len);
      return quoted_bytes(std::string_view(s, len));
    }
    default: return lua_typename(L, lua_type(L, index));
  }
}

// Values from `first` to the top, joined.
std::string lua_values_text(lua_State* L, int first) {
  std::vector<std::string> parts;
  for (int i = first; i <= lua_gettop(L); i++) parts.push_back(lua_value_text(L, i));
  return joined(parts);
}

std::string lua_error_text(lua_State* L) {
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  // lua_tolstring gives null for an error value that is neither string nor number. The value stays
  // on the stack for the caller to clear.
  return "error: " + std::string(s != nullptr ? std::string_view(s, len) : std::string_view("?"));
}

// Leaves one value, the function, by removing the table from under it. The arguments go on top
// afterwards, in order, as lua_pcall expects.
void push_string_function(lua_State* L, const char* name) {
  lua_getglobal(L, "string");
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

void push_bytes(lua_State* L, const std::string& bytes) { lua_pushlstring(L, bytes.data(), bytes.size()); }

}  // namespace

std::string LuaReference::outcome(const PatternCall& call) {
  lua_State* L = state_;
  // One state serves all calls. Starting from an empty stack puts the results of a call at index
  // 1, where the code below reads them.
  lua_settop(L, 0);
  using F = PatternCall::Function;
  std::string out;
  switch (call.function) {
    case F::find:
    case F::match: {
      push_string_function(L, call.function == F::find ? "find" : "match");
      push_bytes(L, call.subject);
      push_bytes(L, call.pattern);
      lua_pushnumber(L, static_cast<lua_Number>(call.init));
      lua_pushboolean(L, call.plain ? 1 : 0);
      // The call is protected, so a malformed pattern comes back as a message on the stack instead
      // of ending the process.
      if (lua_pcall(L, 4, LUA_MULTRET, 0) != 0) {
        out = lua_error_text(L);
      } else {
        out = lua_values_text(L, 1);
      }
      break;
    }
    case F::gmatch: {
      push_string_function(L, "gmatch");
      push_bytes(L, call.subject);
      push_bytes(L, call.pattern);
      if (lua_pcall(L, 2, 1, 0) != 0) {
        out = lua_error_text(L);
        break;
      }
      for (std::size_t round = 0;; round++) {
        // Same bound and same ending as in engine_outcome, so the two sides give up after the same
        // number of rounds.
        if (round > call.subject.size() + 1) {
          out += " (does not end)";
          break;
        }
        // Drops the last round's values and keeps the iterator at index 1. lua_pcall uses up the
        // function it is given, hence the copy, and the results start at index 2.
        lua_settop(L, 1);
        lua_pushvalue(L, 1);
        if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
          out += (out.empty() ? "" : " ") + lua_error_text(L);
          break;
        }
        // No value, or nil first, ends the iteration; captures are strings or positions, never
        // nil.
        if (lua_gettop(L) < 2 || lua_isnil(L, 2)) {
          if (out.empty()) out = "none";
          break;
        }
        if (!out.empty()) out += " ";
        out += "[" + lua_values_text(L, 2) + "]";
      }
      break;
    }
    case F::gsub: {
      push_string_function(L, "gsub");
      push_bytes(L, call.subject);
      push_bytes(L, call.pattern);
      push_bytes(L, call.replacement);
      int nargs = 3;
      // Without a maximum the argument is left out altogether. nargs must match the number pushed,
      // since lua_pcall looks for the function below that many values.
      if (call.max) {
        lua_pushnumber(L, static_cast<lua_Number>(*call.max));
        nargs = 4;
      }
      out = lua_pcall(L, nargs, LUA_MULTRET, 0) != 0 ? lua_error_text(L) : lua_values_text(L, 1);
      break;
    }
  }
  lua_settop(L, 0);
  return out;
}

}  // namespace orvane::server::plugins
