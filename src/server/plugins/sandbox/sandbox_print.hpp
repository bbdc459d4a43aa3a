// The sandbox's print: text to the log at info level under the per-call output budget.
#pragma once

#include <lua.hpp>

namespace orvane::server::plugins {

inline constexpr const char* kPrintLogTarget = "orvane_lsp::plugins::sandbox";
inline constexpr const char* kPrintLimitNote = " [print output limit reached; the rest of this call's output is dropped]";

int sandbox_print(lua_State* L);

}  // namespace orvane::server::plugins
