// The Lua library pass; not filled in yet, so no file is touched.
#include "stub_gen/secret_stubs/lua_library_args.hpp"

namespace orvane::stub_gen {

void write_lua_library_secret_args(const std::filesystem::path&) {}

}  // namespace orvane::stub_gen
