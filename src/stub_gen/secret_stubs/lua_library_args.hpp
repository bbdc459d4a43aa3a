// The numeric-argument policies of the Lua library stubs.
#pragma once

#include <filesystem>

namespace orvane::stub_gen {

// Rewrites the Lua library stub files under `lua_dir` in place.
void write_lua_library_secret_args(const std::filesystem::path& lua_dir);

}  // namespace orvane::stub_gen
