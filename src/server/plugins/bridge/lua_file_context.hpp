// LuaFileContext: the `ctx` a plug-in's run(ctx) receives: the file's URI and name, the two
// queries that hand out analysis objects, and the four report methods.
#pragma once

#include <lua.hpp>

#include <cstdint>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

// Pushes a new LuaFileContext over the run, registering the kind in the interpreter on first use.
void register_lua_file_context(lua_State* L, RunRef run);

class LuaFileContext {
 public:
  static int uri(lua_State* L);
  static int file_name(lua_State* L);
  static int find_locals(lua_State* L);
  static int find_event_declarations(lua_State* L);
  // The common body of the report methods, in its order of checks: self, the argument
  // conversions, the range's fields (through the plug-in's own indexing, as one callback
  // level), UTF-8, the 4096-byte cut, the run, the per-run cap.
  static int report(lua_State* L, const char* member, std::uint32_t severity);
};

// A range bound as a report takes it: a number, or a string that converts to one; a fraction
// goes toward zero and must lie above -1; NaN, infinities and 2^64 or more are out of range.
// The conversion error's cause, or nothing when it converts into `out`.
const char* report_offset_error(double value, std::uint64_t& out) noexcept;

}  // namespace orvane::server::plugins::bridge
