// The text an interpreter error gives a load or run outcome, and the message handler that adds
// Lua's traceback to a plug-in's error.
#pragma once

#include <lua.hpp>

#include <string>

namespace orvane::server::plugins {

inline constexpr const char* kMemoryLimitText = "plugin exceeded the memory limit (32 MiB)";

// `status` of the failed call and its error value on top of the stack (left there). A memory
// error, or the host's last memory text, gives the memory-limit text; the host's last text
// stands as it is (it carries its traceback); another string is "runtime error: " and the
// message; any other value is named by its type, no metamethod called.
std::string describe_sandbox_error(lua_State* L, int status);

// The message handler of a limited call's protected calls: it notes the traceback at the error
// for the description and leaves the error value as it is.
int add_traceback_handler(lua_State* L);

}  // namespace orvane::server::plugins
